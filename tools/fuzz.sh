#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan) and runs each of them.
#   tools/fuzz.sh [SECONDS [TARGET...]]   SECONDS per target (default 60); all fuzz_* targets
#                                         unless some are named.
# SONIKOR_FUZZ_JOBS=N runs up to N targets at once (default 1); SONIKOR_FUZZ_BUILD picks the build
# folder (default build-fuzz).
# Seeds: fuzz/corpus/TARGET/ and fuzz/regressions/TARGET/ (small inputs, committed; the tests
# replay them in every build) and the real files of tests/audio/data. New inputs go to
# BUILD/corpus/TARGET, findings to BUILD/findings/, each run's log to BUILD/TARGET.log.
# Exits non-zero when a target finds a crash, a leak or a failed property.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${SONIKOR_FUZZ_BUILD:-$root/build-fuzz}
jobs=${SONIKOR_FUZZ_JOBS:-1}
((seconds > 0)) || seconds=1

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

if (($# > 0)); then
  targets=("$@")
else
  mapfile -t targets < <(find "$build" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets were built" >&2
  exit 1
fi

mkdir -p "$build/findings"
run_target() {
  local target=$1
  local work="$build/corpus/$target"
  mkdir -p "$work"
  local seeds=("$root/tests/audio/data")
  for folder in "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"; do
    [[ -d "$folder" ]] && seeds+=("$folder")
  done
  "$build/$target" -max_total_time="$seconds" -max_len=20000 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$work" "${seeds[@]}" >"$build/$target.log" 2>&1
}

echo "== ${targets[*]}: ${seconds}s each, $jobs at once" >&2
declare -A pids=()
failed=()
wait_one() {
  local target
  wait -n || true
  for target in "${!pids[@]}"; do
    if ! kill -0 "${pids[$target]}" 2>/dev/null; then
      if wait "${pids[$target]}"; then
        echo "== $target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$target.log" | tail -n 1)" >&2
      else
        failed+=("$target")
        echo "== $target: FINDING" >&2
        tail -n 40 "$build/$target.log" >&2
      fi
      unset "pids[$target]"
    fi
  done
}
for target in "${targets[@]}"; do
  while ((${#pids[@]} >= jobs)); do
    wait_one
  done
  run_target "$target" &
  pids[$target]=$!
done
while ((${#pids[@]} > 0)); do
  wait_one
done

if ((${#failed[@]} > 0)); then
  echo "fuzz.sh: findings in ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings" >&2
