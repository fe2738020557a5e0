#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan) and runs each of them.
#   tools/fuzz.sh [SECONDS]   SECONDS in all (default 60), split evenly over the targets.
# Seeds: fuzz/corpus/TARGET/ (small regression inputs, committed) and the real files of
# tests/audio/data. New inputs go to BUILD/corpus/TARGET, findings to BUILD/findings/.
# Exits non-zero when a target finds a crash, a leak or a failed property.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-60}
build=${SONIKOR_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

mapfile -t targets < <(find "$build" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets were built" >&2
  exit 1
fi
seconds=$((total / ${#targets[@]}))
((seconds > 0)) || seconds=1

failed=()
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  seeds=("$root/tests/audio/data")
  [[ -d "$root/fuzz/corpus/$target" ]] && seeds+=("$root/fuzz/corpus/$target")
  echo "== $target: ${seconds}s" >&2
  if ! "$build/$target" -max_total_time="$seconds" -max_len=20000 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" "$work" "${seeds[@]}" >"$build/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/$target.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" >&2 || true
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz.sh: findings in ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings" >&2
