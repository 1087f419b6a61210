#!/bin/bash
# Runs one Windows program of the build under 32-bit Wine on a virtual X
# screen and exits with the program's exit code. CTest uses it as the cross
# build's emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh [--new-prefix] [program.exe [argument...]]
#
# The Wine prefix is $ORVELA_WINEPREFIX, else "wineprefix" beside the program
# (in the current folder when no program is given). --new-prefix deletes it
# and makes a fresh one first; a missing prefix is always made. Making one
# takes some 15 seconds, a program start then about one.
#
# Wine runs with its output sent to files, which are copied to this script's
# own output at the end: wineserver inherits every descriptor it finds, so a
# pipe handed to Wine would stay open as long as the server lives. The server
# is stopped at the end, so nothing of the run outlives it.
set -u

# The locale gives Wine its ANSI code page: 932 for ja_JP.UTF-8. A test may
# ask for another in ORVELA_WINE_LOCALE (C.UTF-8 gives code page 1252).
export LC_ALL=${ORVELA_WINE_LOCALE:-ja_JP.UTF-8}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEARCH=win32

# Second stage, inside the X session that xvfb-run opened.
if [ "${ORVELA_WINE_STAGE:-}" = inside ]; then
  if [ "$ORVELA_NEW_PREFIX" = 1 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot --init
    # Unmanaged windows: there is no window manager on the virtual screen,
    # and Wine waits up to two seconds for one whenever a managed window is
    # hidden or destroyed.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
    # The prefix's registry files are complete once the server has ended.
    wineserver --wait
  fi
  [ $# -eq 0 ] && exit 0
  wine "$@" </dev/null
  status=$?
  wineserver --kill
  exit $status
fi

new_prefix=0
if [ "${1:-}" = --new-prefix ]; then
  new_prefix=1
  shift
fi
if [ $# -gt 0 ]; then
  default_prefix=$(cd "$(dirname "$1")" && pwd)/wineprefix
else
  default_prefix=$PWD/wineprefix
fi
export WINEPREFIX=${ORVELA_WINEPREFIX:-$default_prefix}

output=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -rf "$output"' EXIT

ORVELA_WINE_STAGE=inside ORVELA_NEW_PREFIX=$new_prefix \
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@" \
  >"$output/stdout" 2>"$output/stderr" &
runner=$!
# Interrupted (Ctrl-C, a time-out's TERM): end this prefix's Wine processes,
# which would otherwise outlive the run, and let xvfb-run close its screen.
trap 'wineserver --kill 2>/dev/null' INT TERM HUP
wait "$runner"
status=$?
# A signal ends the first wait early; the run's own status comes after.
while [ $status -gt 128 ] && kill -0 "$runner" 2>/dev/null; do
  wait "$runner"
  status=$?
done
cat "$output/stdout"
cat "$output/stderr" >&2
exit $status
