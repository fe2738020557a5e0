#!/usr/bin/env bash
# The formats benchmark: sonikor-cli suggest over a mixed corpus of the five formats (FLAC, Ogg
# Vorbis, Opus, M4A and MP3, made by ffmpeg and tagged by mutagen) against TagLib's FileRef
# reading the same values, the two turn about, on a warm cache and on a cold one.
#   bench/formats.sh [PAIRS [COUNT]]
# PAIRS warm pairs of each comparison (default 20) and at most 5 cold ones, for which every cache
# is dropped before each run (root only; skipped otherwise); COUNT files of each format (default
# 2000). Everything stays in BENCH_BUILD (default build-bench): the corpus in corpus/, the JSON of
# each comparison and the load average beside it in results/formats-*.
set -euo pipefail

bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
pairs=${1:-20}
count=${2:-2000}
build=${BENCH_BUILD:-$root/build-bench}
results=$build/results
corpus=$build/corpus/formats-$count
export XDG_STATE_HOME=$build/state

"$bench/setup.sh"
echo "== building sonikor-cli and the TagLib reader in $build" >&2
cmake -S "$bench" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target sonikor-cli taglib_formats evict >"$build/formats-build.log" 2>&1 ||
  { cat "$build/formats-build.log" >&2; exit 1; }
bin=$build/bin
cli=$build/sonikor/bin/sonikor-cli

echo "== corpus: $count files of each format" >&2
/usr/bin/python3 "$bench/make_formats_corpus.py" "$corpus" "$count" --cache "$build/corpus/formats-tones"
mkdir -p "$results"
ini=$results/formats.ini
printf '[Opcje]\nKlucz=%s\nPodkatalogi=1\nFormaty=mp3 flac ogg opus m4a\n' '%4. %1 - %2 [%3, %5, %6, %7]' >"$ini"
suggest=("$cli" suggest --settings "$ini" "$corpus")
taglib=("$bin/taglib_formats" "$corpus")

# Both read every file of the corpus.
files=$((5 * count))
for command in suggest taglib; do
  declare -n words=$command
  lines=$("${words[@]}" | wc -l)
  [[ $lines == "$files" ]] || { echo "formats.sh: $command gave $lines lines for $files files" >&2; exit 1; }
done

{
  echo "date: $(date -u +%Y-%m-%dT%H:%MZ)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) threads)"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "taglib: $(pkg-config --modversion taglib); ffmpeg: $(ffmpeg -version | head -n 1 | cut -d' ' -f3)"
  echo "corpus: $files files, $(du -sh "$corpus" | cut -f1)"
} >"$results/formats-machine.txt"
load() { echo "$1: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results/formats-load.txt"; }
rm -f "$results/formats-load.txt"

echo "== warm: TagLib and the suggestion turn about, with the program's workers and with one" >&2
load formats-warm
python3 "$bench/paired.py" "$pairs" "$results/formats-warm.json" taglib suggestion \
  -- "${taglib[@]}" -- "${suggest[@]}"
load formats-warm-jobs1
python3 "$bench/paired.py" "$pairs" "$results/formats-warm-jobs1.json" taglib sequential \
  -- "${taglib[@]}" -- "${suggest[@]}" --jobs 1
if [[ $(id -u) == 0 ]] && (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  echo "== cold: every cache dropped before each run" >&2
  cold=$(printf '%q ' "$bench/cold.sh" drop "$corpus" "$bin")
  coldPairs=$((pairs < 5 ? pairs : 5))
  load formats-cold
  python3 "$bench/paired.py" --prepare "$cold" "$coldPairs" "$results/formats-cold.json" taglib suggestion \
    -- "${taglib[@]}" -- "${suggest[@]}"
  load formats-cold-jobs1
  python3 "$bench/paired.py" --prepare "$cold" "$coldPairs" "$results/formats-cold-jobs1.json" taglib sequential \
    -- "${taglib[@]}" -- "${suggest[@]}" --jobs 1
else
  echo "== not root: the cold runs are skipped" >&2
fi
cat "$results/formats-machine.txt" "$results/formats-load.txt" >&2
