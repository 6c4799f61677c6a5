#!/usr/bin/env bash
# CI stage: the Windows installer. Builds the MSI package (the target
# ilo_msi) from the Windows build that 40-windows.sh made and tested, and
# tests it under wine in a private prefix (.ci/windows-msi.sh): its tables,
# its files against the zip's, a silent install of an older package, a
# pupil's first use, the upgrade and the removal with the READMEs' own
# commands, the Start-menu shortcuts and a run of each. The package's size
# and the times under wine close its output.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

step "Installing wixl, msitools, wine and the cross compiler"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  wixl msitools python3 g++-mingw-w64-x86-64-posix wine wine64 cmake make \
  g++ libgtest-dev groff

step "The MSI package"
cmake --preset windows >/dev/null
cmake --build --preset windows --target ilo_msi
# The zip, to compare the package's files with (40-windows.sh made it).
zips=(build/packages/iloczynek-*-win64.zip)
[ -f "${zips[0]}" ] || cpack --preset windows

step "The MSI package under wine"
bash .ci/windows-msi.sh build/windows
echo "--- Windows installer stage took $(($(date +%s) - started)) s"
