#!/usr/bin/env bash
# The Windows build: cross-compiles the core, sonikor-cli.exe and the core's tests with mingw-w64,
# runs the tests under wine, and compares `probe --json` of the Windows and Linux companions.
# Builds into build-windows/ (WINDOWS_BUILD), and the Linux companion into build-windows-host/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${WINDOWS_BUILD:-build-windows}

step() { printf '\n== %s\n' "$*"; }

step "packages"
tools/setup.sh g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build libgtest-dev python3

# Without a UTF-8 locale wine garbles non-ASCII names; its debug channels only add noise.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/sonikor-wine-XXXXXX")
export WINEPREFIX
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

step "wine prefix $WINEPREFIX"
# The services first: otherwise ctest waits on wine's background processes, or hangs.
wineserver -p </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1

step "cross-build into $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONIKOR_WERROR="${WERROR:-OFF}" >/dev/null
cmake --build "$build"

step "core tests under wine"
# Under a heavy load wine now and then ends a test program before its first line (status 1, no
# output); such a test is run once more, and a test that fails twice fails the build.
(cd "$build" && ctest --timeout 120 --output-on-failure --no-tests=error --repeat until-pass:2 -j"$(nproc)")

step "probe: the Windows and the Linux companion give the same fields"
# The Linux companion of this very tree (a build/ left from an older checkout may lag behind).
linuxCli=$build-host/bin/sonikor-cli
cmake -S . -B "$build-host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONIKOR_GUI=OFF -DSONIKOR_TESTS=OFF >/dev/null
cmake --build "$build-host" --target sonikor-cli
fixtures=(tests/audio/data/*.mp3)
"$linuxCli" probe --json "${fixtures[@]}" >"$build/probe-linux.jsonl"
wine "$build/bin/sonikor-cli.exe" probe --json "${fixtures[@]}" >"$build/probe-windows.jsonl" 2>"$build/probe-windows.err"
python3 tests/windows/compare_probe.py "$build/probe-linux.jsonl" "$build/probe-windows.jsonl"

step "rename in place: paths written with \"/\" and with both separators stay in their folders"
# Under wine the Linux root is drive Z:. A file renamed in its own folder must land there, not in
# the working folder, however its path is spelt.
work=$(mktemp -d "${TMPDIR:-/tmp}/sonikor-wine-paths-XXXXXX")
trap 'cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/Music" "$work/Mixed/Sub" "$work/cwd"
cp tests/audio/data/cbr128-v23-latin1.mp3 "$work/Music/a.mp3"
cp tests/audio/data/cbr128-v23-latin1.mp3 "$work/Mixed/Sub/a.mp3"
: >"$work/Sonikor.ini"
windowsWork="Z:${work//\//\\}"
windowsCli=$(cd "$build" && pwd)/bin/sonikor-cli.exe
(cd "$work/cwd" && wine "$windowsCli" rename --settings "$windowsWork\\Sonikor.ini" --key Renamed \
  "Z:$work/Music/a.mp3" "$windowsWork\\Mixed\\Sub/a.mp3") >"$build/rename-paths.out" 2>&1 || {
  cat "$build/rename-paths.out"
  exit 1
}
for folder in Music Mixed/Sub; do
  if [[ ! -f "$work/$folder/Renamed.mp3" || -e "$work/$folder/a.mp3" ]]; then
    echo "not renamed in $folder:" && ls -la "$work/$folder" && cat "$build/rename-paths.out"
    exit 1
  fi
done
if [[ -n "$(ls -A "$work/cwd")" || -e "$work/Mixed/Renamed.mp3" ]]; then
  echo "a file left its folder:" && ls -laR "$work" && exit 1
fi

step "lists: --files-from by a name that is not ASCII, and -0 on standard input byte-exact"
# The list's name goes to the system as UTF-16, and both lists are read as bytes: a CR LF or a
# 0x1A inside a NUL-separated name stays (text mode would make it LF, or end the list there).
mkdir -p "$work/Lists"
cp tests/audio/data/cbr128-v23-latin1.mp3 "$work/Lists/a.mp3"
printf 'Z:%s/Lists/a.mp3\r\n' "$work" >"$work/lista-żółw.txt"
(cd "$work/cwd" && wine "$windowsCli" suggest --settings "$windowsWork\\Sonikor.ini" --key Renamed \
  --files-from "$windowsWork\\lista-żółw.txt") >"$build/list-name.out" 2>"$build/list-name.err" || {
  cat "$build/list-name.out" "$build/list-name.err"
  exit 1
}
if [[ "$(cat "$build/list-name.out")" != "a -> Renamed" ]]; then
  echo "the list lista-żółw.txt was not read:" && cat "$build/list-name.out" "$build/list-name.err" && exit 1
fi
status=0
printf 'Z:%s/Lists/x\r\ny\x1a.mp3\0Z:%s/Lists/a.mp3\0' "$work" "$work" |
  (cd "$work/cwd" && wine "$windowsCli" suggest --settings "$windowsWork\\Sonikor.ini" --key Renamed -0 \
    --files-from -) >"$build/list-stdin.out" 2>"$build/list-stdin.err" || status=$?
if [[ $status -ne 1 || "$(cat "$build/list-stdin.out")" != "a -> Renamed" ]] ||
  ! grep -qF "x'\$'\\r\\n''y'\$'\\032''.mp3'" "$build/list-stdin.err"; then
  echo "the NUL-separated list on standard input was not read byte-exact (status $status):"
  cat "$build/list-stdin.out" "$build/list-stdin.err"
  exit 1
fi

step "Windows build passed"
