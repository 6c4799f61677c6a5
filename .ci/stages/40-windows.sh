#!/usr/bin/env bash
# CI stage: the Windows programs and the release packages.
#
# Cross-builds the nine programs for Windows, runs their unit tests under
# wine, runs the real .exe files under wine on scripted input and compares
# their output byte for byte with the Linux programs, then checks the zip
# and the Linux .tar.gz (the Debian package has a stage of its own). Wine
# uses a private prefix in build/windows, no display, and its server is
# stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing the cross compiler and wine"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64-posix wine wine64 cmake make g++ libgtest-dev \
  groff

export WINEPREFIX="$PWD/build/windows/wineprefix"
stop_wine() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}
trap stop_wine EXIT

step "Linux release build and its .tar.gz"
rm -rf build/packages
cmake --preset release
cmake --build --preset release
cpack --preset linux
# The build's list of the programs, one a line.
mapfile -t programs <build/release/programs.txt

tarball=(build/packages/iloczynek-*-Linux.tar.gz)
listing=$(tar -tzf "${tarball[0]}")
for file in "${programs[@]/#/bin/}" "${programs[@]/#/share/man/man6/}" \
  "${programs[@]/#/share/man/pl/man6/}" share/doc/iloczynek/README.pl.md \
  share/doc/iloczynek/examples/kpoz.txt; do
  case "$file" in share/man/*) file="$file.6" ;; esac
  grep -q "^iloczynek-[^/]*-Linux/$file\$" <<<"$listing" ||
    { echo "the .tar.gz lacks $file"; exit 1; }
done

step "Windows build and unit tests under wine"
cmake --workflow --preset windows

step "Windows programs under wine against the Linux programs"
bash .ci/windows-e2e.sh build/release/bin build/windows/bin

step "Windows zip"
cpack --preset windows
zip=(build/packages/iloczynek-*-win64.zip)
listing=$(cmake -E tar tf "${zip[0]}")
for file in "${programs[@]/%/.exe}" README.txt LICENSE.txt README.pl.txt \
  iloczynek.html iloczynek-pl.html examples/kpoz.txt examples/kneg.txt; do
  grep -q "^iloczynek-[^/]*-win64/$file\$" <<<"$listing" ||
    { echo "the zip lacks $file"; exit 1; }
done
# The text files open with a double-click: CR LF line ends, none bare.
unzipped=$(mktemp -d)
(cd "$unzipped" && cmake -E tar xf "$OLDPWD/${zip[0]}")
for file in README.txt LICENSE.txt README.pl.txt; do
  text="$(echo "$unzipped"/iloczynek-*-win64)/$file"
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] ||
    { echo "$file in the zip has line ends other than CR LF"; exit 1; }
done
grep -q 'Iloczynek' "$(echo "$unzipped"/iloczynek-*-win64)/iloczynek-pl.html"
rm -rf "$unzipped"

stop_wine
trap - EXIT
echo "--- Windows stage took $(($(date +%s) - started)) s"
