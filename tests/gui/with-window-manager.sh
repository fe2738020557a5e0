#!/usr/bin/env bash
# Runs one GUI test program as a user's session runs it: on a virtual X server of its own (a free
# display, so that tests running side by side never share one) with openbox framing its windows.
#   tests/gui/with-window-manager.sh [--late] PROGRAM [ARGUMENT...]
# With --late no window manager runs at first: the program is told how to start one
# (SONIKOR_TEST_LATE_WM) and does so when its windows are already placed.
set -uo pipefail

late=
if [[ "${1:-}" == --late ]]; then
  late=1
  shift
fi

work=$(mktemp -d)
server=
wm=
cleanup() {
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null
  [[ -n "$server" ]] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks the first free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
server=$!
for _ in $(seq 200); do
  [[ -s "$work/display" ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [[ ! -s "$work/display" ]]; then
  echo "with-window-manager.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"

start_wm=(env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable)
if [[ -n "$late" ]]; then
  QT_QPA_PLATFORM=xcb SONIKOR_TEST_LATE_WM="${start_wm[*]}" "$@"
  exit
fi

"${start_wm[@]}" 2>"$work/openbox.log" &
wm=$!
# openbox is ready once it has named itself on the root window.
ready=
for _ in $(seq 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    ready=1
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
if [[ -z "$ready" ]]; then
  echo "with-window-manager.sh: openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb SONIKOR_TEST_WM=openbox "$@"
