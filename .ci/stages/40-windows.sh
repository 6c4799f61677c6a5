#!/usr/bin/env bash
# CI stage: the Windows programs and the release packages.
#
# Cross-builds the nine programs for Windows, runs their unit tests under
# wine, runs the real .exe files under wine on scripted input and compares
# their output byte for byte with the Linux programs, then checks the zip
# and the Debian package. Wine uses a private prefix in build/windows, no
# display, and its server is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing the cross compiler and wine"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64-posix wine wine64 cmake make g++ libgtest-dev \
  dpkg-dev file

export WINEPREFIX="$PWD/build/windows/wineprefix"
stop_wine() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}
trap stop_wine EXIT

step "Linux release build and packages"
rm -rf build/packages
cmake --preset release
cmake --build --preset release -j 2
cpack --preset linux
# The build's list of the programs, one a line.
mapfile -t programs <build/release/programs.txt

deb=(build/packages/iloczynek_*_amd64.deb)
contents=$(dpkg-deb -c "${deb[0]}")
for program in "${programs[@]}"; do
  grep -q " ./usr/bin/$program\$" <<<"$contents" ||
    { echo "the .deb lacks usr/bin/$program"; exit 1; }
  grep -q " ./usr/share/man/man6/$program.6\$" <<<"$contents" ||
    { echo "the .deb lacks the manual link page of $program"; exit 1; }
done
for file in usr/share/man/man6/iloczynek.6 \
  usr/share/doc/iloczynek/examples/kpoz.txt \
  usr/share/doc/iloczynek/examples/kneg.txt; do
  grep -q " ./$file\$" <<<"$contents" || { echo "the .deb lacks $file"; exit 1; }
done
ls build/packages/iloczynek-*-Linux.tar.gz >/dev/null

step "Windows build and unit tests under wine"
cmake --workflow --preset windows

step "Windows programs under wine against the Linux programs"
bash .ci/windows-e2e.sh build/release/bin build/windows/bin

step "Windows zip"
cpack --preset windows
zip=(build/packages/iloczynek-*-win64.zip)
listing=$(cmake -E tar tf "${zip[0]}")
for file in "${programs[@]/%/.exe}" README.md LICENSE; do
  grep -q "^iloczynek-[^/]*-win64/$file\$" <<<"$listing" ||
    { echo "the zip lacks $file"; exit 1; }
done

stop_wine
trap - EXIT
echo "--- Windows stage took $(($(date +%s) - started)) s"
