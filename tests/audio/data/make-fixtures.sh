#!/usr/bin/env bash
# Makes the small real MP3 files in this folder from fixed tones, with Debian's lame, ffmpeg,
# id3v2, eyeD3 and mid3v2. The files are committed; the tests compare against the committed
# files, not against a new run (lame writes its version into the Xing/LAME header).
#
# With SONIKOR_CLI set to a built sonikor-cli, it also writes expected-probe.jsonl, the results
# the probe test expects (8-bit text read as code page 1252, as under LC_ALL=C.UTF-8). Check
# that file by eye before committing it: it is what the test holds the readers to.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tone of the given seconds, rate and channels as 16-bit WAV, without encoder metadata.
tone() { # seconds rate channels out
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=$2:duration=$1" \
    -ac "$3" -c:a pcm_s16le -bitexact -map_metadata -1 "$4"
}

tone 0.5 44100 2 "$work/stereo44.wav"
tone 0.5 44100 1 "$work/mono44.wav"
tone 1.0 22050 1 "$work/mono22.wav"

lame_quiet() { lame --quiet --noreplaygain "$@"; }

# MPEG 1 Layer III, 128 kbit/s CBR, stereo (lame puts an "Info" header in the first frame);
# ID3v2.3 with Latin-1 text (8-bit bytes, not UTF-8) and an ID3v1 tag, written by id3v2.
lame_quiet -b 128 "$work/stereo44.wav" cbr128-v23-latin1.mp3
id3v2 --song "$(printf 'Caf\xe9 Song')" --artist "$(printf 'The Art\xefst')" --album "Fixture Album" \
  --year 2021 --track 3/12 --genre 17 --comment "desc:$(printf 'Comment \xe0 la carte'):eng" \
  cbr128-v23-latin1.mp3

# VBR with a Xing header, stereo; ID3v2.3 with UTF-16 text (Polish letters), written by eyeD3.
lame_quiet -V 5 "$work/stereo44.wav" vbr-xing-v23-utf16.mp3
eyeD3 --quiet --no-color --to-v2.3 --encoding utf16 \
  --title "Zażółć gęślą jaźń" --artist "Wykonawca ąę" --album "Album ć" --track 7 \
  --recording-date 2020 --genre "Rock" --comment "Komentarz ś" vbr-xing-v23-utf16.mp3 >/dev/null

# Mono MPEG 1 Layer III at 64 kbit/s with an ID3v1.1 tag only (track number), written by lame.
lame_quiet -b 64 -m m --id3v1-only --tt "Mono Title" --ta "Mono Artist" --tl "Mono Album" \
  --ty 1999 --tn 5 --tg Jazz --tc "v1 comment" "$work/mono44.wav" mono-id3v1.mp3

# MPEG 2 Layer III at 32 kbit/s, 22050 Hz, with an ID3v2.4 tag (its frames read on request only)
# and an ID3v1 tag, written by mid3v2.
lame_quiet -b 32 -m m "$work/mono22.wav" mpeg2-v24.mp3
mid3v2 --song "Version Four" --artist "Artist 4" --track 4 mpeg2-v24.mp3
id3v2 --id3v1-only --song "v1 title" mpeg2-v24.mp3

# Not audio at all: text with an ID3v1 tag at its end (both tags are ignored).
{
  printf 'This is a text file, not MPEG audio.\n%.0s' {1..20}
  printf 'TAG%-30s%-30s%-30s%-4s%-30s\x0c' "Text Title" "Text Artist" "" "2000" ""
} > text-with-id3v1.mp3

ls -l ./*.mp3
if [[ -n "${SONIKOR_CLI:-}" ]]; then
  LC_ALL=C.UTF-8 "$SONIKOR_CLI" probe --json ./*.mp3 | sed 's|^{"Path": "\./|{"Path": "|' > expected-probe.jsonl
fi
