#!/bin/sh
# Runs one test with a home and XDG folders of its own, empty when it starts and removed when it
# ends, so that no test reads the settings or journals of whoever runs the tests, or leaves
# anything in their home.
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/sonikor-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT HUP INT TERM
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_STATE_HOME=$home/.local/state
XDG_DATA_HOME=$home/.local/share
XDG_CACHE_HOME=$home/.cache
# The test program's own check (support/OwnHome.cpp) finds its home given.
SONIKOR_OWN_HOME=$home
export HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME XDG_CACHE_HOME SONIKOR_OWN_HOME
"$@"
