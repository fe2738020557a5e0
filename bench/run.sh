#!/usr/bin/env bash
# Runs every benchmark and writes the figures, the plot and a summary to the results folder.
#   bench/run.sh [RUNS]
# RUNS is the number of timed runs of each command on a warm cache (default 20; the 100 000-file
# runs use at most 5); cold runs use at most 5 (3 at 100 000 files). BENCH_BUILD names the build
# folder (default build-bench in the project's folder). Cold runs empty the caches before each run
# and need root: all caches are dropped, or where the system refuses that, each corpus file's
# pages are evicted; without root they are skipped with a message.
# Everything made here (corpora of 1 000, 10 000 and 100 000 files, about 2.5 GB) stays in that
# folder; the corpora are kept between runs and rebuilt only when the generator changes.
set -euo pipefail

bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
runs=${1:-20}
build=${BENCH_BUILD:-$root/build-bench}
results=$build/results
corpus=$build/corpus
# The journals of the renames measured here stay in the build folder, not among the user's runs.
# A rename and its dry run first read every journal there (to recover a killed run), so each run
# of the benchmarks starts with none: the journals of earlier runs would add to their times.
export XDG_STATE_HOME=$build/state
# The window's benchmark keeps Qt's own settings (its file dialog's): in the build folder too.
export HOME=$build/home XDG_CONFIG_HOME=$build/home/.config XDG_CACHE_HOME=$build/home/.cache \
  XDG_DATA_HOME=$build/home/.local/share
mkdir -p "$HOME"
fresh_state() { rm -rf "$XDG_STATE_HOME"; }
fresh_state
sizes=(1000 10000 100000)
# The corpus of files of a few hundred KiB (15 s of audio each) beside the small files.
large=l10000

"$bench/setup.sh"
"$root/tools/setup.sh"

echo "== building the benchmarks (RelWithDebInfo, as the program is built) in $build" >&2
cmake -S "$bench" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the benchmarks run: the program's own window isn't needed here.
targets=(sonikor-cli floor parallel_floor analyse readdir_walk folder_search suggest_run row_memory taglib_reader evict window_bench)
if ! cmake --build "$build" --target "${targets[@]}" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi
bin=$build/bin
cli=$build/sonikor/bin/sonikor-cli

echo "== corpora" >&2
for n in "${sizes[@]}"; do
  python3 "$bench/make_corpus.py" "$corpus/c$n" "$n" --cache "$corpus/tones"
done
python3 "$bench/make_corpus.py" "$corpus/$large" 10000 --cache "$corpus/tones" --seconds 15
mkdir -p "$corpus/empty" "$results"
rm -f "$results"/*.json "$results"/*.txt "$results"/*.dat

# The run's settings: subfolders searched, and a key that fills all seven placeholders, as the
# TagLib reader's line does.
key='%4. %1 - %2 [%3, %5, %6, %7]'
ini=$results/bench.ini
printf '[Opcje]\nKlucz=%s\nPodkatalogi=1\n' "$key" >"$ini"
suggest=("$cli" suggest --settings "$ini")
sequential=("${suggest[@]}" --jobs 1)
# hyperfine takes each command as one string.
line() { printf '%q ' "$@"; }

# The program's default number of workers: twice the hardware threads, at least 1, at most 64.
workers=$(($(nproc) * 2))
((workers > 64)) && workers=64

# How the caches are emptied before a cold run: drop, evict or none.
cold=none
if [[ $(id -u) == 0 ]]; then
  if (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    cold=drop
  else
    cold=evict
  fi
else
  echo "== not root: the cold-cache runs are skipped (run bench/run.sh as root for them)" >&2
fi

{
  echo "date: $(date -u +%Y-%m-%dT%H:%MZ)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) threads)"
  echo "kernel: $(uname -r)"
  echo "file system: $(df -T "$corpus" | awk 'NR == 2 {print $2}')"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "taglib: $(pkg-config --modversion taglib)"
  echo "runs: $runs"
  echo "cold cache: $cold"
  echo "workers of the parallel runs: the program's default (twice the $(nproc) hardware threads, at most 64)"
  echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$results/machine.txt"
# The load average beside each figure: the machine may be shared.
load() { echo "$1: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results/load.txt"; }

# Warm cache, no shell in between, several runs each; output goes to /dev/null.
hyper() {
  local name=$1 count=$2
  shift 2
  hyperfine -N --warmup 2 --runs "$count" --style basic --export-json "$results/$name.json" "$@" >&2
}

# The same commands with the caches emptied before each run (no warm-up; the first run is cold too).
hyper_cold() {
  local name=$1 count=$2 tree=$3
  shift 3
  [[ $cold == none ]] && return 0
  local prepare=("$bench/cold.sh" "$cold" "$tree" "$bin")
  hyperfine -N --runs "$count" --prepare "$(line "${prepare[@]}")" --style basic \
    --export-json "$results/$name.json" "$@" >&2
}

echo "== suggestion (parallel and --jobs 1) vs TagLib vs the one-open floor, warm and cold" >&2
for n in "${sizes[@]}" "$large"; do
  count=$runs
  [[ $n == 100000 ]] && ((count > 5)) && count=5
  tree=$corpus/c$n
  [[ $n == "$large" ]] && tree=$corpus/$large
  commands=(-n suggestion "$(line "${suggest[@]}" "$tree")"
    -n sequential "$(line "${sequential[@]}" "$tree")"
    -n taglib "$(line "$bin/taglib_reader" "$tree")"
    -n floor "$(line "$bin/floor" "$tree")")
  load "suggest-$n"
  hyper "suggest-$n" "$count" "${commands[@]}" -n core "$(line "$bin/suggest_run" "$key" "$tree")"
  coldCount=$((count < 5 ? count : 5))
  [[ $n == 100000 ]] && ((coldCount > 3)) && coldCount=3
  load "cold-$n"
  hyper_cold "cold-$n" "$coldCount" "$tree" "${commands[@]}"
done

# The number of workers: 10 000 files, warm and cold, on both corpora.
echo "== workers (10 000 files)" >&2
for tree in c10000 "$large"; do
  suffix=
  [[ $tree == "$large" ]] && suffix=-large
  jobs=()
  for j in 1 2 4 8 16 32 64; do
    jobs+=(-n "jobs-$j" "$(line "${suggest[@]}" --jobs "$j" "$corpus/$tree")")
  done
  load "jobs-warm$suffix"
  hyper "jobs-warm$suffix" "$runs" "${jobs[@]}"
  load "jobs-cold$suffix"
  hyper_cold "jobs-cold$suffix" 5 "$corpus/$tree" "${jobs[@]}"
done

# hyperfine runs all the runs of one command, then the next: a load that comes and goes tilts
# the ratio. The suggestion of one worker and the floor once more, turn about.
echo "== --jobs 1 and floor turn about (10 000 files)" >&2
load paired-10000
python3 "$bench/paired.py" 30 "$results/paired-10000.json" suggestion floor \
  -- "${sequential[@]}" "$corpus/c10000" -- "$bin/floor" "$corpus/c10000"
# The targets against TagLib as well: the parallel suggestion and TagLib's reader turn about, warm,
# and cold with the caches emptied before each run.
load paired-taglib-10000
python3 "$bench/paired.py" 30 "$results/paired-taglib-10000.json" taglib suggestion \
  -- "$bin/taglib_reader" "$corpus/c10000" -- "${suggest[@]}" "$corpus/c10000"
load paired-taglib-$large
python3 "$bench/paired.py" 30 "$results/paired-taglib-$large.json" taglib suggestion \
  -- "$bin/taglib_reader" "$corpus/$large" -- "${suggest[@]}" "$corpus/$large"
# What many bare readers reach on a warm cache: the parallel floor with as many threads.
load paired-parallel-floor-10000
python3 "$bench/paired.py" 30 "$results/paired-parallel-floor-10000.json" suggestion floor \
  -- "${suggest[@]}" "$corpus/c10000" -- "$bin/parallel_floor" "$workers" "$corpus/c10000"
if [[ $cold != none ]]; then
  for tree in c10000 "$large"; do
    name=${tree#c}
    load "paired-taglib-cold-$name"
    python3 "$bench/paired.py" --prepare "$(line "$bench/cold.sh" "$cold" "$corpus/$tree" "$bin")" 10 \
      "$results/paired-taglib-cold-$name.json" taglib suggestion \
      -- "$bin/taglib_reader" "$corpus/$tree" -- "${suggest[@]}" "$corpus/$tree"
    # What the disk itself allows many readers at once: the suggestion beside the bare readers of
    # parallel_floor with as many threads as the suggestion has workers.
    load "paired-parallel-floor-cold-$name"
    python3 "$bench/paired.py" --prepare "$(line "$bench/cold.sh" "$cold" "$corpus/$tree" "$bin")" 10 \
      "$results/paired-parallel-floor-cold-$name.json" suggestion floor \
      -- "${suggest[@]}" "$corpus/$tree" -- "$bin/parallel_floor" "$workers" "$corpus/$tree"
  done
fi

# The dry run of a rename in place against the suggestion, turn about, over 100 000 files; and
# the peak memory of both and of the real rename (of a tree of hard links to the corpus).
echo "== dry run (100 000 files)" >&2
inPlace=$results/in-place.ini
printf '[Opcje]\nKlucz=%s\nPodkatalogi=1\nTenSam=1\n' "$key" >"$inPlace"
load paired-dry-run-100000
python3 "$bench/paired.py" 5 "$results/paired-dry-run-100000.json" dry_run suggestion \
  -- "$cli" rename --dry-run --settings "$inPlace" "$corpus/c100000" -- "$cli" suggest --settings "$inPlace" "$corpus/c100000"

echo "== folder search (parallel and one folder after another) vs readdir walk (100 000 files), warm and cold" >&2
folders=(-n folder_search "$(line "$bin/folder_search" "$corpus/c100000")"
  -n folder_search_sequential "$(line "$bin/folder_search" --jobs 1 "$corpus/c100000")"
  -n readdir_walk "$(line "$bin/readdir_walk" "$corpus/c100000")")
load folder-100000
hyper folder-100000 "$runs" "${folders[@]}"
load folder-cold-100000
hyper_cold folder-cold-100000 3 "$corpus/c100000" "${folders[@]}"

echo "== system calls per file (10 000 files)" >&2
for program in suggestion sequential taglib floor; do
  case $program in
    suggestion) command=("${suggest[@]}" "$corpus/c10000") ;;
    sequential) command=("${sequential[@]}" "$corpus/c10000") ;;
    taglib) command=("$bin/taglib_reader" "$corpus/c10000") ;;
    floor) command=("$bin/floor" "$corpus/c10000") ;;
  esac
  if command -v strace >/dev/null; then
    strace -f -c -o "$results/strace-$program.txt" "${command[@]}" >/dev/null
  fi
done

echo "== peak memory (GNU time)" >&2
peak() {
  local name=$1
  shift
  /usr/bin/time -f '%M' -o "$results/peak-$name.txt" "$@" >/dev/null
}
peak suggest-empty "${suggest[@]}" "$corpus/empty"
for n in "${sizes[@]}"; do
  peak "suggest-$n" "${suggest[@]}" "$corpus/c$n"
done
peak sequential-100000 "${sequential[@]}" "$corpus/c100000"
peak suggest-in-place-100000 "$cli" suggest --settings "$inPlace" "$corpus/c100000"
peak dry-run-100000 "$cli" rename --dry-run --settings "$inPlace" "$corpus/c100000"
links=$build/rename-work
rm -rf "$links"
cp -al "$corpus/c100000" "$links"
fresh_state
peak rename-100000 "$cli" rename --settings "$inPlace" "$links"
rm -rf "$links"
peak taglib-10000 "$bin/taglib_reader" "$corpus/c10000"
peak floor-10000 "$bin/floor" "$corpus/c10000"
find "$corpus/c10000" -iname '*.mp3' >"$results/paths-10000.txt"
/usr/bin/time -f '%M' -o "$results/peak-analyse-empty.txt" "$bin/analyse" </dev/null >/dev/null
/usr/bin/time -f '%M' -o "$results/peak-analyse-10000.txt" "$bin/analyse" <"$results/paths-10000.txt" >/dev/null
"$bin/row_memory" "$corpus/c100000" >"$results/row-memory.json"

if [[ -x "$bin/window_bench" ]]; then
  echo "== the window with 100 000 rows (offscreen)" >&2
  work=$build/window-work
  rm -rf "$work"
  # Each window renames 100 000 files at its end, after reading the journals there: none from the
  # step before.
  fresh_state
  load window
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$results/peak-window.txt" \
    "$bin/window_bench" "$corpus/c100000" "$work" >"$results/window.json"
  rm -rf "$work"
  fresh_state
  # The same window with one worker, for the ratio of the two.
  load window-one-worker
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$results/peak-window-one-worker.txt" \
    "$bin/window_bench" "$corpus/c100000" "$work" half 1 >"$results/window-one-worker.json"
  rm -rf "$work"
  fresh_state
  # Every other row selected: the most runs a selection can have.
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$results/peak-window-every-other.txt" \
    "$bin/window_bench" "$corpus/c100000" "$work" every-other >"$results/window-every-other.json"
  rm -rf "$work"
fi

# The formats beyond MP3 against TagLib's FileRef (its own corpus; results/formats-*).
BENCH_BUILD=$build "$bench/formats.sh" "$runs"

python3 "$bench/summarize.py" "$results"
gnuplot -e "results='$results'" "$bench/plot.gp"
echo "== done: $results/summary.md and $results/suggest-time.png" >&2
