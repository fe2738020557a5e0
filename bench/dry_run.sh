#!/usr/bin/env bash
# The dry run against the real run over one folder of tag-less files named "TRACKnnnnn.MP3", whose
# suggestions change only the letter case of ".MP3" (the case that once made the dry run list the
# whole folder again for every file).
#   bench/dry_run.sh [FILES [RUNS]]     default 20 000 files, 10 runs of each
# BENCH_BUILD names the build folder (default build-bench in the project's folder); the folder
# of files (FOLDER, default in the build folder) may be put on another file system to measure it
# there. Writes dry_run.json (hyperfine's figures) to the results folder and prints the ratio.
set -euo pipefail

bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
files=${1:-20000}
runs=${2:-10}
build=${BENCH_BUILD:-$root/build-bench}
results=$build/results
folder=${FOLDER:-$build/dry-run/files}
# The real runs' journals stay in the build folder, a new state each time, not among the user's.
export XDG_STATE_HOME=$build/dry-run/state
rm -rf "$XDG_STATE_HOME"

"$bench/setup.sh"
echo "== building sonikor-cli (RelWithDebInfo) in $build" >&2
cmake -S "$bench" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target sonikor-cli >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
cli=$build/sonikor/bin/sonikor-cli
mkdir -p "$results" "$folder"
ini=$results/dry_run.ini
printf '[Opcje]\nKlucz=%%1 - %%2\nTenSam=1\n' >"$ini"

# The files, each under its upper-case name again before a real run (not timed).
reset=$results/dry_run_reset.py
cat >"$reset" <<PY
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for name in os.listdir(folder):
    os.unlink(os.path.join(folder, name))
for i in range(count):
    open(os.path.join(folder, "TRACK%05d.MP3" % i), "wb").close()
PY
python3 "$reset" "$folder" "$files"

echo "== $files files in $folder, $runs runs each" >&2
hyperfine -N --warmup 1 --runs "$runs" --style basic --export-json "$results/dry_run.json" \
  --prepare "python3 $reset $folder $files" \
  -n dry-run "$cli rename --dry-run --jobs 1 --settings $ini $folder" \
  -n real "$cli rename --jobs 1 --settings $ini $folder" >&2
python3 - "$results/dry_run.json" <<'PY'
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
dry, real = times["dry-run"], times["real"]
print(f"dry run {dry['mean']:.3f} s (±{dry['stddev']:.3f}), real run {real['mean']:.3f} s (±{real['stddev']:.3f}): "
      f"{dry['mean'] / real['mean']:.2f} times the real run")
PY
