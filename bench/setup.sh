#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks need (never part of the program's build):
# lame makes the MP3 corpus, ffmpeg and python3-mutagen the mixed one of the five formats, TagLib
# is the comparison, hyperfine, GNU time and strace measure, gnuplot plots.
set -euo pipefail
exec "$(dirname "$0")/../tools/setup.sh" lame ffmpeg python3-mutagen libtag1-dev hyperfine gnuplot-nox time python3 \
  pkg-config strace
