#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks need (never part of the program's build):
# lame makes the corpus, TagLib is the comparison, hyperfine and GNU time measure, gnuplot plots.
set -euo pipefail
exec "$(dirname "$0")/../tools/setup.sh" lame libtag1-dev hyperfine gnuplot-nox time python3 pkg-config
