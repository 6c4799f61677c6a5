# Runs a Windows program under wine: wine-run.sh <program.exe> [args...]
# Started as "/bin/sh wine-run.sh ..." (ctest's emulator for the Windows
# build), so it needs no execute bit.
#
# The wine prefix (about 700 MB) stays out of the source and build trees:
# it is $XDG_CACHE_HOME/iloczynek/wineprefix (~/.cache/... by default),
# shared by every build of this user, unless WINEPREFIX is set.
# "wine-run.sh --prefix" prints the prefix it uses. No display is used.
#
# Wine's helper processes inherit the standard streams of the wine call that
# starts them and keep them open as long as the wine server lives; started
# by a test, they would hold its output pipe open and make ctest wait. So the
# server and its helpers are started here first with every stream on
# /dev/null, and the server stays up for ILO_WINE_LINGER seconds (default
# 60) after its last program ends. Stop it at once with
#   WINEPREFIX=$(sh cmake/wine-run.sh --prefix) wineserver -k

set -u

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh <program.exe> [arguments...] | --prefix" >&2
  exit 2
fi

if [ -z "${WINEPREFIX:-}" ]; then
  if [ -n "${XDG_CACHE_HOME:-}" ]; then
    WINEPREFIX=$XDG_CACHE_HOME/iloczynek/wineprefix
  elif [ -n "${HOME:-}" ] && [ "$HOME" != / ]; then
    WINEPREFIX=$HOME/.cache/iloczynek/wineprefix
  else
    WINEPREFIX=${TMPDIR:-/tmp}/iloczynek-wine-$(id -u)
  fi
fi
export WINEPREFIX
if [ "$1" = --prefix ]; then
  echo "$WINEPREFIX"
  exit 0
fi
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
