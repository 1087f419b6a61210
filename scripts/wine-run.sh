#!/bin/bash
# Runs one Windows program of a build under Wine on a virtual X screen and
# exits with the program's exit code. CTest uses it as the cross builds'
# emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh [--new-prefix] [program.exe [argument...]]
#   wine-run.sh --can-run win32|win64
#
# Which Wine runs a program is read from the program itself, from the machine
# field of its PE header: a 32-bit (i386) program runs under 32-bit Wine
# (`wine`, WINEARCH=win32), an x86-64 one under 64-bit Wine
# (/usr/lib/wine/wine64, WINEARCH=win64). Without a program (making a prefix
# only) the architecture is $ORVELA_WINE_ARCH (win32 or win64), else the one
# of the existing prefix, else win32 where the machine runs 32-bit programs
# and win64 where it does not. Some machines cannot run 32-bit programs at all
# ("Exec format error"); that is found out by starting 32-bit Wine, and a
# 32-bit program there is refused with exit code 125.
#
# --can-run ARCH exits 0 when this machine can run Wine of that architecture
# and 1 (with the reason on standard error) when it cannot.
#
# The Wine prefix is $ORVELA_WINEPREFIX, else "wineprefix" (32-bit) or
# "wineprefix64" (64-bit) beside the program, or in the current folder when no
# program is given. A prefix belongs to one architecture (Wine records it in
# system.reg): one made for the other is never used. --new-prefix deletes the
# prefix and makes a fresh one first; a missing prefix is always made. Making
# one takes some 10 to 15 seconds, a program start then about one.
#
# Wine runs with its output sent to files, which are copied to this script's
# own output at the end: wineserver inherits every descriptor it finds, so a
# pipe handed to Wine would stay open as long as the server lives. The server
# is stopped at the end, so nothing of the run outlives it.
set -u

wine32_loader=/usr/lib/wine/wine
wine64_loader=/usr/lib/wine/wine64

# The locale gives Wine its ANSI code page: 932 for ja_JP.UTF-8. A test may
# ask for another in ORVELA_WINE_LOCALE (C.UTF-8 gives code page 1252).
export LC_ALL=${ORVELA_WINE_LOCALE:-ja_JP.UTF-8}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

# Second stage, inside the X session that xvfb-run opened. WINEARCH,
# WINEPREFIX and ORVELA_WINE come from the first stage.
if [ "${ORVELA_WINE_STAGE:-}" = inside ]; then
  wine=$ORVELA_WINE
  if [ "$ORVELA_NEW_PREFIX" = 1 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    "$(dirname "$0")/wine-prefix.sh" "$wine" || exit 125
  fi
  [ $# -eq 0 ] && exit 0
  "$wine" "$@" </dev/null
  status=$?
  wineserver --kill
  exit $status
fi

# Prints win32 or win64 for a PE program, nothing for anything else.
pe_arch() {
  local offset machine
  # e_lfanew, the offset of the "PE\0\0" signature, is at 0x3c.
  offset=$(od -An -tu4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ') || return
  [ -n "$offset" ] || return
  [ "$(od -An -tx1 -j "$offset" -N 4 "$1" 2>/dev/null | tr -d ' ')" = 50450000 ] || return
  machine=$(od -An -tx2 -j $((offset + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  case $machine in
    014c) echo win32 ;;
    8664) echo win64 ;;
  esac
}

# Succeeds when this machine runs Wine of the architecture; says why not.
can_run() {
  local loader=$wine32_loader out
  [ "$1" = win64 ] && loader=$wine64_loader
  if [ ! -x "$loader" ]; then
    echo "$loader is not installed" >&2
    return 1
  fi
  if ! out=$(LC_ALL=C; "$loader" --version 2>&1 </dev/null); then
    echo "$loader does not run here: ${out##*: }" >&2
    return 1
  fi
}

# The architecture a prefix was made for, from its registry.
prefix_arch() {
  sed -n 's/^#arch=\(win32\|win64\)\r\?$/\1/p' "$1/system.reg" 2>/dev/null | head -n 1
}

if [ "${1:-}" = --can-run ]; then
  case ${2:-} in
    win32|win64) can_run "$2"; exit ;;
    *) echo "usage: $0 --can-run win32|win64" >&2; exit 2 ;;
  esac
fi

new_prefix=0
if [ "${1:-}" = --new-prefix ]; then
  new_prefix=1
  shift
fi

if [ $# -gt 0 ]; then
  if [ ! -f "$1" ]; then
    echo "wine-run.sh: $1: no such program" >&2
    exit 125
  fi
  arch=$(pe_arch "$1")
  if [ -z "$arch" ]; then
    echo "wine-run.sh: $1 is not an i386 or x86-64 Windows program" >&2
    exit 125
  fi
  program_dir=$(cd "$(dirname "$1")" && pwd)
else
  arch=${ORVELA_WINE_ARCH:-}
  program_dir=$PWD
fi

# Without a program or ORVELA_WINE_ARCH: the given prefix's own architecture,
# else what the machine runs.
if [ -z "$arch" ] && [ $new_prefix = 0 ] && [ -n "${ORVELA_WINEPREFIX:-}" ]; then
  arch=$(prefix_arch "$ORVELA_WINEPREFIX")
fi
if [ -z "$arch" ]; then
  if can_run win32 2>/dev/null; then arch=win32; else arch=win64; fi
fi
case $arch in
  win32) default_prefix=$program_dir/wineprefix ;;
  win64) default_prefix=$program_dir/wineprefix64 ;;
  *) echo "wine-run.sh: ORVELA_WINE_ARCH must be win32 or win64, not '$arch'" >&2; exit 125 ;;
esac
export WINEPREFIX=${ORVELA_WINEPREFIX:-$default_prefix}

if ! reason=$(can_run "$arch" 2>&1); then
  echo "wine-run.sh: this machine cannot run $arch programs: $reason" >&2
  exit 125
fi

# A prefix serves one architecture only.
if [ $new_prefix = 0 ] && [ -f "$WINEPREFIX/system.reg" ]; then
  made_for=$(prefix_arch "$WINEPREFIX")
  if [ "$made_for" != "$arch" ]; then
    echo "wine-run.sh: $WINEPREFIX is a ${made_for:-unknown} prefix, not $arch;" \
         "give another ORVELA_WINEPREFIX or --new-prefix" >&2
    exit 125
  fi
fi

export WINEARCH=$arch
if [ "$arch" = win64 ]; then
  # The `wine` wrapper would pick 32-bit Wine whenever it is installed, even
  # where it cannot run; 64-bit Wine is started directly, and starts itself
  # for any program the program starts.
  wine=$wine64_loader
  export WINELOADER=$wine64_loader
else
  wine=wine
fi

output=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -rf "$output"' EXIT

ORVELA_WINE_STAGE=inside ORVELA_NEW_PREFIX=$new_prefix ORVELA_WINE=$wine \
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
