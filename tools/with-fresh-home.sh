#!/usr/bin/env bash
# Runs a command (the tests) with HOME set to a new empty folder, and fails when the command left
# anything in it: every test has a home of its own (tests/support/own-home.sh), so a file here
# means a test wrote outside its own folders.
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/sonikor-fresh-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
status=0
env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= "$@" || status=$?
left=$(find "$home" -mindepth 1 | sed "s|^$home|~|")
if [[ -n $left ]]; then
  echo "with-fresh-home: the run left files in its home:" >&2
  echo "$left" >&2
  exit 1
fi
exit "$status"
