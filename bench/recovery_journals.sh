#!/usr/bin/env bash
# What the recovery at the start of every run costs with many large journals kept: JOURNALS rename
# runs over a corpus of FILES songs (each run renames them all again, so each journal holds about
# FILES moves) leave their journals in a state folder of this benchmark's own; then
# `recover --dry-run` and a rename of a folder of 20 songs are timed, two builds of the companion
# turn about (bench/paired.py), so that the machine's load falls on both alike.
#   bench/recovery_journals.sh CLI_A CLI_B [JOURNALS [FILES [RUNS]]]   default 20, 10 000, 20
# BENCH_BUILD names the folder the corpus and the work go into (default build-bench in the
# project's folder). Writes recovery_dry_run.json and recovery_rename.json to its results folder.
set -euo pipefail

bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
cli_a=$(realpath "$1")
cli_b=$(realpath "$2")
journals=${3:-20}
files=${4:-10000}
runs=${5:-20}
build=${BENCH_BUILD:-$root/build-bench}
results=$build/results
work=$build/recovery
corpus=$build/corpus/c$files

python3 "$bench/make_corpus.py" "$corpus" "$files" --cache "$build/corpus/tones" >&2
rm -rf "$work"
mkdir -p "$results" "$work"
export XDG_STATE_HOME=$work/state
printf '[Opcje]\nKlucz=%%1 - %%2\nTenSam=1\n' >"$work/artist-title.ini"
printf '[Opcje]\nKlucz=%%2 - %%1\nTenSam=1\n' >"$work/title-artist.ini"

# The journals: the corpus's names as links, renamed back and forth (not timed).
cp -al "$corpus" "$work/songs"
echo "== $journals renames of $files songs" >&2
for ((i = 0; i < journals; i++)); do
  ini=$work/artist-title.ini
  ((i % 2)) && ini=$work/title-artist.ini
  "$cli_a" rename --settings "$ini" --recursive "$work/songs" >/dev/null 2>&1 || true
done
ls "$XDG_STATE_HOME/sonikor/runs" | grep -c '\.jsonl$' >&2
du -sh "$XDG_STATE_HOME/sonikor/runs" >&2
# A recovery of each build that may write, so that what either keeps of its last look is there.
"$cli_a" recover >/dev/null
"$cli_b" recover >/dev/null

echo "== recover --dry-run, $runs pairs" >&2
python3 "$bench/paired.py" "$runs" "$results/recovery_dry_run.json" a b \
  -- "$cli_a" recover --dry-run -- "$cli_b" recover --dry-run

# Twenty songs under their corpus names again before each rename (not timed).
mkdir -p "$work/small-source"
mapfile -t songs < <(find "$corpus" -name '*.mp3' | sort)
cp "${songs[@]:0:20}" "$work/small-source/"
reset="rm -rf $work/small && cp -r $work/small-source $work/small"
echo "== rename of 20 songs, $runs pairs" >&2
python3 "$bench/paired.py" --prepare "$reset" "$runs" "$results/recovery_rename.json" a b \
  -- "$cli_a" rename --settings "$work/artist-title.ini" "$work/small" \
  -- "$cli_b" rename --settings "$work/artist-title.ini" "$work/small"

python3 - "$results/recovery_dry_run.json" "$results/recovery_rename.json" <<'PY'
import json, sys
for path, what in zip(sys.argv[1:], ["recover --dry-run", "rename of 20 songs"]):
    r = json.load(open(path))
    print(f"{what}: a {r['a']['median']:.4f} s, b {r['b']['median']:.4f} s (medians), "
          f"a / b {r['pair_ratio_median']:.2f} (quartiles {r['pair_ratio_quartiles'][0]:.2f} to "
          f"{r['pair_ratio_quartiles'][1]:.2f})")
PY
