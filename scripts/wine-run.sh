#!/bin/bash
# Runs one Windows program of a build under Wine on a virtual X screen and
# exits with the program's exit code. CTest uses it as the cross builds'
# emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh [--new-prefix] [program.exe [argument...]]
#   wine-run.sh --can-run win32|win64
#   wine-run.sh --how win32|win64
#
# Which Wine runs a program is read from the program itself, from the machine
# field of its PE header: a 32-bit (i386) program runs under 32-bit Wine, an
# x86-64 one under 64-bit Wine (/usr/lib/wine/wine64, WINEARCH=win64).
# 32-bit Wine is plain (`wine`, WINEARCH=win32) where the kernel runs 32-bit
# code, and emulated where it does not: its loader runs under qemu-i386
# (scripts/setup.sh installs both) and every program starts through the
# 64-bit loader in a 64-bit prefix (see scripts/wine-arch.sh). Which form
# this machine has is found out by starting 32-bit Wine; where neither runs,
# a 32-bit program is refused with exit code 125. Without a program (making
# a prefix only) the architecture is $ORVELA_WINE_ARCH (win32 or win64), else
# the one of the existing prefix, else win32 where the machine runs 32-bit
# programs and win64 where it does not.
#
# --can-run ARCH exits 0 when this machine can run Wine of that architecture
# and 1 (with the reason on standard error) when it cannot. --how ARCH prints
# how it runs it: "plain" or "emulated".
#
# The Wine prefix is $ORVELA_WINEPREFIX, else "wineprefix" (32-bit programs)
# or "wineprefix64" (64-bit programs) beside the program, or in the current
# folder when no program is given. A prefix belongs to the programs of one
# architecture, and to one form of Wine: the prefix records the first in
# orvela-arch, Wine records its own architecture in system.reg; a prefix made
# otherwise is never used. --new-prefix deletes the prefix and makes a fresh
# one first; a missing prefix is always made. Making one takes some 10 to 15
# seconds (about 40 for emulated 32-bit Wine), a program start then about one.
#
# Wine runs with its output sent to files, which are copied to this script's
# own output at the end: wineserver inherits every descriptor it finds, so a
# pipe handed to Wine would stay open as long as the server lives. The server
# is stopped at the end, so nothing of the run outlives it.
set -u

. "$(dirname "$0")/wine-arch.sh"

# The locale gives Wine its ANSI code page: 932 for ja_JP.UTF-8. A test may
# ask for another in ORVELA_WINE_LOCALE (C.UTF-8 gives code page 1252).
export LC_ALL=${ORVELA_WINE_LOCALE:-ja_JP.UTF-8}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

# Second stage, inside the X session that xvfb-run opened. WINEARCH (and
# WINELOADER), WINEPREFIX, ORVELA_WINE and ORVELA_ARCH (the programs' architecture)
# come from the first stage.
if [ "${ORVELA_WINE_STAGE:-}" = inside ]; then
  wine=$ORVELA_WINE
  if [ "$ORVELA_NEW_PREFIX" = 1 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    "$(dirname "$0")/wine-prefix.sh" "$wine" || exit 125
    # A 64-bit prefix for 32-bit programs needs 32-bit Windows in syswow64,
    # which only a running 32-bit Wine puts there.
    if [ "$ORVELA_ARCH" = win32 ] && [ "$WINEARCH" = win64 ] &&
       [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/rundll32.exe" ]; then
      echo "wine-run.sh: emulated 32-bit Wine did not fill $WINEPREFIX's syswow64 (see its wineboot.log)" >&2
      exit 125
    fi
    echo "$ORVELA_ARCH" >"$WINEPREFIX/orvela-arch"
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
  wine_how "$1" >/dev/null
}

# Wine's own architecture of a prefix, from its registry.
prefix_kind() {
  sed -n 's/^#arch=\(win32\|win64\)\r\?$/\1/p' "$1/system.reg" 2>/dev/null | head -n 1
}

# The architecture of the programs a prefix was made for: as it recorded,
# else (a prefix made by Wine alone) Wine's own.
prefix_arch() {
  if [ -f "$1/orvela-arch" ]; then head -n 1 "$1/orvela-arch"; else prefix_kind "$1"; fi
}

case ${1:-} in
  --can-run|--how)
    case ${2:-} in
      win32|win64)
        if [ "$1" = --how ]; then wine_how "$2"; else can_run "$2"; fi
        exit ;;
      *) echo "usage: $0 $1 win32|win64" >&2; exit 2 ;;
    esac ;;
esac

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

# (wine_how writes to standard error only when it fails)
if ! how=$(wine_how "$arch" 2>&1); then
  echo "wine-run.sh: this machine cannot run $arch programs: $how" >&2
  exit 125
fi

# A prefix serves the programs of one architecture under one form of Wine.
if [ $new_prefix = 0 ] && [ -f "$WINEPREFIX/system.reg" ]; then
  made_for=$(prefix_arch "$WINEPREFIX")
  kind=$(prefix_kind "$WINEPREFIX")
  if [ "$made_for" != "$arch" ]; then
    echo "wine-run.sh: $WINEPREFIX is a prefix for ${made_for:-unknown} programs, not $arch;" \
         "give another ORVELA_WINEPREFIX or --new-prefix" >&2
    exit 125
  fi
  if [ "$kind" != "$(wine_prefix_kind "$arch" "$how")" ]; then
    echo "wine-run.sh: $WINEPREFIX is a $kind prefix, made for another form of 32-bit Wine" \
         "than this machine's ($how); give --new-prefix" >&2
    exit 125
  fi
fi

wine_use "$arch" "$how"
wine=$wine_loader

output=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -rf "$output"' EXIT

ORVELA_WINE_STAGE=inside ORVELA_NEW_PREFIX=$new_prefix ORVELA_WINE=$wine ORVELA_ARCH=$arch \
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
# Under emulation a 32-bit program that hung can outlive its server: its
# emulator process, found by the emulator's name and this run's prefix in
# its environment, is ended by its id.
if [ "$how" = emulated ]; then
  for proc in /proc/[0-9]*; do
    [ "$(basename "$(readlink "$proc/exe" 2>/dev/null)")" = qemu-i386 ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    echo "wine-run.sh: ending a 32-bit Wine process left behind (${proc#/proc/})" >&2
    kill -KILL "${proc#/proc/}" 2>/dev/null
  done
fi
cat "$output/stdout"
cat "$output/stderr" >&2
exit $status
