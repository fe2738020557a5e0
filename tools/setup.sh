#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sonikor need, when missing.
# As root it installs them with apt-get; otherwise it prints the one command to run.
#   tools/setup.sh [PACKAGE...]   the given packages instead (bench/setup.sh uses this)
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev libgl-dev fonts-liberation
  libgtest-dev libgmock-dev
  xvfb xauth openbox icewm xdotool x11-utils qt6-translations-l10n
  weston qt6-wayland
  clang libclang-rt-14-dev
  dosfstools fusefat gettext locales
  scdoc librsvg2-bin desktop-file-utils appstream bash-completion groff-base
  ffmpeg python3-mutagen
)
given=$#
if ((given > 0)); then
  packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are needed; please run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Several builds may run this at once: wait for the package lock instead of failing.
  lock=(-o DPkg::Lock::Timeout=900)
  apt-get "${lock[@]}" update -qq
  apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Polish locale, in which the companion's messages are tested (the test is skipped without it).
if ((given == 0)) && ! locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; then
  if [[ $(id -u) -eq 0 ]]; then
    localedef -i pl_PL -c -f UTF-8 pl_PL.UTF-8
  else
    echo "The tests of the Polish messages need the locale pl_PL.UTF-8; to make it, run:" >&2
    echo "  sudo localedef -i pl_PL -f UTF-8 pl_PL.UTF-8" >&2
  fi
fi
