# Runs a Windows program under wine: wine-run.sh <program.exe> [args...]
# Started as "/bin/sh wine-run.sh ..." (ctest's emulator for the Windows
# build), so it needs no execute bit.
#
# The wine prefix is private to the build tree that holds the program
# (<build dir>/wineprefix), unless WINEPREFIX is set. No display is used.
#
# Wine's helper processes inherit the standard streams of the wine call that
# starts them and keep them open as long as the wine server lives; started
# by a test, they would hold its output pipe open and make ctest wait. So the
# server and its helpers are started here first with every stream on
# /dev/null, and the server stays up for ILO_WINE_LINGER seconds (default
# 60) after its last program ends. Stop it at once with
#   WINEPREFIX=<build dir>/wineprefix wineserver -k

set -u

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh <program.exe> [arguments...]" >&2
  exit 2
fi

if [ -z "${WINEPREFIX:-}" ]; then
  # The build tree is the nearest directory above the program that holds a
  # CMakeCache.txt.
  dir=$(cd "$(dirname "$1")" && pwd) || exit 2
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  if [ -f "$dir/CMakeCache.txt" ]; then
    WINEPREFIX=$dir/wineprefix
  else
    WINEPREFIX=${TMPDIR:-/tmp}/iloczynek-wine-$(id -u)
  fi
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$WINEPREFIX" || exit 2

# One caller at a time creates the prefix and starts the server; the others
# wait here and then find it running. "wineserver -p<n>" exits at once with
# a non-zero status when a server for this prefix is already up. The lock's
# descriptor is closed for wine, or the server would hold the lock.
(
  flock 9
  if wineserver "-p${ILO_WINE_LINGER:-60}" </dev/null >/dev/null 2>&1 9>&-
  then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"${WINEPREFIX%/}.lock"

exec wine "$@"
