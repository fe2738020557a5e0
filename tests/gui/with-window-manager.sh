#!/usr/bin/env bash
# Runs one GUI test program as a user's session runs it: on a virtual X server of its own (a free
# display, so that tests running side by side never share one) with a window manager framing its
# windows: openbox, or with --wm icewm that one (it draws only the title-bar buttons a window's
# Motif hints allow, where openbox draws them all).
#   tests/gui/with-window-manager.sh [--late] [--wm openbox|icewm] PROGRAM [ARGUMENT...]
# With --late no window manager runs at first: the program is told how to start one
# (SONIKOR_TEST_LATE_WM) and does so when its windows are already placed.
set -uo pipefail

late=
manager=openbox
while [[ "${1:-}" == --late || "${1:-}" == --wm ]]; do
  if [[ "$1" == --late ]]; then
    late=1
    shift
  else
    manager=$2
    shift 2
  fi
done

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

# Each with a configuration folder of its own, never the user's.
case $manager in
  openbox) start_wm=(env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable) ;;
  icewm)
    mkdir -p "$work/icewm"
    printf 'ShowTaskBar=0\n' >"$work/icewm/preferences"
    start_wm=(env ICEWM_PRIVCFG="$work/icewm" icewm -c "$work/icewm/preferences")
    ;;
  *) echo "with-window-manager.sh: unknown window manager $manager" >&2; exit 2 ;;
esac
if [[ -n "$late" ]]; then
  QT_QPA_PLATFORM=xcb SONIKOR_TEST_LATE_WM="${start_wm[*]}" "$@"
  exit
fi

# The window manager is ready once it has named itself on the root window. On a machine under a
# heavy load it may fail to open a display that has only just begun to take clients: it is then
# started again, a few times.
ready=
for attempt in 1 2 3 4 5; do
  "${start_wm[@]}" 2>"$work/wm.log" &
  wm=$!
  for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      ready=1
      break
    fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  [[ -n "$ready" ]] && break
  wait "$wm" 2>/dev/null
  sleep 0.2
done
if [[ -z "$ready" ]]; then
  echo "with-window-manager.sh: $manager did not start:" >&2
  cat "$work/wm.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb SONIKOR_TEST_WM=$manager "$@"
