#!/usr/bin/env bash
# Empties the caches before a cold run: all of the kernel's caches when they can be dropped,
# otherwise the page cache of each file of the corpus (bench/evict; folders stay cached).
#   cold.sh drop CORPUS | cold.sh evict CORPUS BIN_DIR
set -euo pipefail
sync
case $1 in
  drop) echo 3 >/proc/sys/vm/drop_caches ;;
  evict) "$3/evict" "$2" ;;
  *) echo "cold.sh: unknown method $1" >&2; exit 2 ;;
esac
