#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, makes the programs' folder read-only, and checks
# the tree there (check_installed.sh).
#   installed_tree.sh BUILD_DIR SOURCE_DIR PREFIX WINDOW_CLOSER_PLUGIN
set -uo pipefail

build=$1
source=$2
prefix=$3
closer=$4

destdir=$(mktemp -d)
trap 'chmod -R u+w "$destdir"; rm -rf "$destdir"' EXIT
chmod 0755 "$destdir"
if ! DESTDIR=$destdir cmake --install "$build" >"$destdir/install.log" 2>&1; then
  cat "$destdir/install.log" >&2
  echo "FAILED: cmake --install" >&2
  exit 1
fi
chmod 0555 "$destdir$prefix/bin"
bash "$(dirname "$0")/check_installed.sh" "$destdir$prefix" "$source" "$closer"
