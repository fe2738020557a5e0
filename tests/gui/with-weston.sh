#!/usr/bin/env bash
# Runs one GUI test program on Wayland: under a headless weston of its own (a socket of its own in a
# runtime folder of its own, so that tests running side by side never share one), with Qt's
# Wayland platform.
#   tests/gui/with-weston.sh PROGRAM [ARGUMENT...]
set -uo pipefail

runtime=$(mktemp -d)
chmod 0700 "$runtime"
compositor=
cleanup() {
  [[ -n "$compositor" ]] && kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

socket=wayland-sonikor-test
# Debian 12's weston names the backend by its module; later ones by its name alone.
for backend in headless-backend.so headless; do
  XDG_RUNTIME_DIR=$runtime weston --backend=$backend --socket=$socket --no-config --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
  compositor=$!
  for _ in $(seq 200); do
    [[ -S "$runtime/$socket" ]] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.05
  done
  [[ -S "$runtime/$socket" ]] && break
  wait "$compositor" 2>/dev/null
  compositor=
done
if [[ -z "$compositor" ]]; then
  echo "with-weston.sh: weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
