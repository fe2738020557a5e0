#!/usr/bin/env bash
# Builds the Debian package sonikor_VERSION-REVISION_ARCH.deb into build-deb/ and runs lintian on
# it. With --try it then installs the package on this machine with its dependencies, checks the
# installed programs as a throwaway user would meet them (tests/install/check_installed.sh),
# and removes the package and the user again.
#   tools/package.sh [--try]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-deb

try=false
case ${1:-} in
  --try) try=true ;;
  "") ;;
  *) echo "usage: tools/package.sh [--try]" >&2; exit 2 ;;
esac

step() { printf '\n== %s\n' "$*"; }

step "packages"
# The build's own packages, and Debian's packaging tools.
tools/setup.sh
tools/setup.sh build-essential debhelper dpkg-dev fakeroot lintian

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=sonikor_${version}_$arch.deb

step "sources"
# The files git knows (committed or not, ignored ones left out), in a folder of their own: the
# package build writes its results beside the source folder.
rm -rf "$out"
mkdir -p "$out/src/sonikor-$upstream"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [[ -e $file ]] && printf '%s\0' "$file"
done | tar --null -T - -cf - | tar -xf - -C "$out/src/sonikor-$upstream"

step "build"
(cd "$out/src/sonikor-$upstream" && dpkg-buildpackage -b -us -uc)
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/"
find "$out/src" -maxdepth 1 -name '*.ddeb' -exec mv {} "$out/" \;
rm -rf "$out/src"

step "lintian"
lintian --fail-on error --info "$out/$deb"

echo "Package: build-deb/$deb"
if ! $try; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "--try installs the package: run it as root" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' sonikor 2>/dev/null | grep -q "install ok installed"; then
  echo "sonikor is installed on this machine already: --try would replace it" >&2
  exit 1
fi

step "install"
user=sonikor-try-$$
cleanup() {
  userdel -r "$user" >/dev/null 2>&1 || true
  apt-get -o DPkg::Lock::Timeout=900 purge -y -qq sonikor >/dev/null 2>&1 || true
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
# apt-get installs the file with the dependencies it names, as `dpkg -i` followed by
# `apt-get -f install` would.
apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$out/$deb"
dpkg -s sonikor | grep -E '^(Version|Depends):'
sonikor-cli --version

step "check as a throwaway user"
# The window closer is a test plugin of the source tree, built alone.
cmake -S "$root" -B "$out/check" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/check" --target sonikor_window_closer >/dev/null
useradd --create-home --shell /bin/bash "$user"
bash tests/install/check_installed.sh /usr "$root" "$out/check/tests/install/libsonikor_window_closer.so" "$user"

step "remove"
cleanup
trap - EXIT
! dpkg-query -W -f='${Status}' sonikor 2>/dev/null | grep -q "install ok installed"
echo "Installed, checked and removed again: build-deb/$deb"
