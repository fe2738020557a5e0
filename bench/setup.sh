#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks need (never part of the program's build):
# lame makes the corpus, TagLib is the comparison, hyperfine and GNU time measure, gnuplot plots.
# As root it installs them with apt-get; otherwise it prints the one command to run.
set -euo pipefail

packages=(lame libtag1-dev hyperfine gnuplot-nox time python3 pkg-config)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "The benchmarks need these Debian packages; please run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
