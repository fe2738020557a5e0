#!/usr/bin/env bash
# Files of the five formats as other programs make them: encoded by ffmpeg, tagged by mutagen.
# With Formaty on, `suggest --json` gives their tags' values and `rename` their names with their
# own extensions, which `undo` takes back; with it off, only the MP3 file is listed.
#   formats_made_by_ffmpeg.sh SONIKOR_CLI
# Exits 77 (skipped) where ffmpeg or python3-mutagen is missing (tools/setup.sh installs both).
set -euo pipefail
cli=$1
python=/usr/bin/python3
if ! command -v ffmpeg >/dev/null || ! "$python" -c 'import mutagen' 2>/dev/null; then
  echo "skipped: ffmpeg or python3-mutagen is not installed (tools/setup.sh installs them)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sonikor-formats.XXXXXX")
trap 'rm -rf "$work"' EXIT
music=$work/Muzyka
mkdir -p "$music"

declare -A codecs=([mp3]=libmp3lame [flac]=flac [ogg]=libvorbis [opus]=libopus [m4a]=aac)
for ext in mp3 flac ogg opus m4a; do
  ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=2" -ac 2 -c:a "${codecs[$ext]}" "$music/track-$ext.$ext"
done
# Each artist names its format, so that every new name differs.
"$python" - "$music" <<'PY'
import sys
from mutagen.easyid3 import EasyID3
from mutagen.flac import FLAC
from mutagen.mp4 import MP4
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis
music = sys.argv[1]
for ext, kind in (("flac", FLAC), ("ogg", OggVorbis), ("opus", OggOpus)):
    tags = kind(f"{music}/track-{ext}.{ext}")
    tags["ARTIST"] = [f"Kapela {ext}", "Second Artist"]
    tags["TITLE"] = "Noc/Dzień"
    tags["ALBUM"] = "Pory"
    tags["TRACKNUMBER"] = "3/9"
    tags["DATE"] = "2021-06-01"
    tags["GENRE"] = "Jazz"
    tags.save()
mp4 = MP4(f"{music}/track-m4a.m4a")
mp4["\xa9ART"] = "Kapela m4a"
mp4["\xa9nam"] = "Noc/Dzień"
mp4["\xa9alb"] = "Pory"
mp4["trkn"] = [(3, 9)]
mp4["\xa9day"] = "2021-06-01"
mp4["\xa9gen"] = "Jazz"
mp4.save()
mp3 = EasyID3()
mp3.update({"artist": "Kapela mp3", "title": "Noc/Dzień", "album": "Pory", "tracknumber": "3/9",
            "date": "2021", "genre": "Jazz"})
mp3.save(f"{music}/track-mp3.mp3", v2_version=3)
PY

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
key='%1 - %2 [%3, %4, %5, %6, %7]'
on=$work/on.ini
off=$work/off.ini
printf '[Opcje]\nKlucz=%s\nFormaty=mp3 flac ogg opus m4a\n' "$key" >"$on"
printf '[Opcje]\nKlucz=%s\n' "$key" >"$off"

echo "== suggest --json, Formaty=mp3 flac ogg opus m4a"
"$cli" suggest --json --settings "$on" "$music" | tee "$work/on.jsonl"
"$python" - "$work/on.jsonl" <<'PY' || fail "the tags' values with the setting on"
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
found = {}
for row in rows:
    ext = row["Path"].rsplit(".", 1)[1]
    name = row["SuggestedName"]
    assert name.startswith(f"Kapela {ext} - Noc_Dzień [Pory, 3, 2021, Jazz, "), row
    assert name.endswith("VBR]") or name.endswith("CBR]"), row
    assert row["Target"].endswith(f"/{name}.{ext}"), row
    found[ext] = True
assert sorted(found) == ["flac", "m4a", "mp3", "ogg", "opus"], found
PY

echo "== suggest --json, without Formaty"
"$cli" suggest --json --settings "$off" "$music" | tee "$work/off.jsonl"
[[ $(wc -l <"$work/off.jsonl") == 1 ]] && grep -q '"Path": ".*/track-mp3.mp3"' "$work/off.jsonl" ||
  fail "with the setting off only the MP3 file is listed"

echo "== rename --key '%1 - %2', then undo"
before=$(cd "$music" && sha256sum ./* | sort)
"$cli" rename --quiet --settings "$on" --key '%1 - %2' "$music"
for ext in mp3 flac ogg opus m4a; do
  [[ -f "$music/Kapela $ext - Noc_Dzień.$ext" && ! -e "$music/track-$ext.$ext" ]] ||
    fail "track-$ext.$ext was not renamed to 'Kapela $ext - Noc_Dzień.$ext'"
done
ls "$music"
"$cli" undo --quiet
after=$(cd "$music" && sha256sum ./* | sort)
[[ "$after" == "$before" ]] || fail "undo did not bring every file back whole: $after"
ls "$music"

if ((failures > 0)); then
  exit 1
fi
echo "formats: every check passed"
