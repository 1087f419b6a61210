#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what is
# missing, then builds and runs every test suite.
#   - native: unit tests of the core, the POSIX backend and orvpack
#   - asan:   the same tests under AddressSanitizer and UBSan
#   - fuzz:   the fuzz targets (archive reader, ini engine, version-resource
#             reader), each for a bounded time
#   - win32:  the shipped 32-bit Windows build, its tests under 32-bit Wine
#             (plain, or emulated by qemu-i386 where the kernel runs no 32-bit
#             code: see scripts/wine-arch.sh)
#   - win64:  the same sources built for x86-64, its tests under 64-bit Wine
# The Windows tests run for every architecture this machine can run; an
# architecture it cannot run is still built, and the run says which tests
# were left out and why. A run in which no Windows tests could run fails.
# Under emulated 32-bit Wine every program start costs seconds, and the win32
# pass runs the tests of the shipped programs only (CTest label "programs":
# the installer's and the uninstaller's end-to-end tests, silent and clicked
# through, the rollback, text-fit and resource tests, the kit's test); the
# platform layer's Windows tests run in the win64 pass. ORVELA_WIN32_WHOLE=1
# runs the whole suite there too (see the README for what each costs).
# Pass preset names to run only those (e.g. scripts/test.sh native win64).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
. scripts/wine-arch.sh

# Prints how this machine runs Wine for the preset's architecture (win32 or
# win64): "plain" or "emulated"; else prints the reason and fails.
how_wine() {
  wine_how "$1" 2>&1
}
declare -A how=()  # Windows preset -> plain or emulated

tested=()      # presets built and tested
built_only=()  # Windows presets built whose tests this machine cannot run
left_out=()    # "<preset> tests: <reason>" for each of those

if [ $# -gt 0 ]; then
  # Named presets: each one runs, or the run stops before building anything.
  for preset in "$@"; do
    case $preset in
      win32|win64)
        if ! how[$preset]=$(how_wine "$preset"); then
          echo "test.sh: cannot test $preset on this machine: ${how[$preset]}" >&2
          exit 1
        fi ;;
    esac
  done
  tested=("$@")
else
  tested=(native asan fuzz)
  windows=()
  for preset in win32 win64; do
    if reason=$(how_wine "$preset"); then
      how[$preset]=$reason
      windows+=("$preset")
    else
      built_only+=("$preset")
      left_out+=("$preset tests: $reason")
    fi
  done
  tested+=("${windows[@]}")
  echo "=== Windows tests to run: ${windows[*]:-none}"
  for p in "${windows[@]}"; do echo "=== $p: under $(wine_describe "$p" "${how[$p]}")"; done
  for note in "${left_out[@]}"; do echo "=== left out: $note"; done
  if [ ${#windows[@]} -eq 0 ]; then
    echo "test.sh: this machine can run neither 32-bit nor 64-bit Wine; the Windows tests cannot run" >&2
    exit 1
  fi
fi

jobs=$(nproc)
build() {
  echo "=== $1: configure and build${2:-}"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# "3 min 20 s" for a number of seconds.
duration() {
  if [ "$1" -ge 60 ]; then echo "$(($1 / 60)) min $(($1 % 60)) s"; else echo "$1 s"; fi
}

ran=()  # "<preset> (how, time)" for the summary
for preset in "${tested[@]}"; do
  started=$SECONDS
  build "$preset"
  echo "=== $preset: test"
  what=""
  case $preset in
    win32|win64)
      # One Wine prefix per build: its tests run one after another.
      args=(-j 1)
      what="under $(wine_describe "$preset" "${how[$preset]}")"
      if [ "${how[$preset]}" = emulated ] && [ "${ORVELA_WIN32_WHOLE:-0}" != 1 ]; then
        args+=(-L programs)
        what+=", the programs' tests"
      fi
      ctest --preset "$preset" "${args[@]}" ;;
    *) ctest --preset "$preset" -j "$jobs" ;;
  esac
  took=$(duration $((SECONDS - started)))
  echo "=== $preset: built and tested in $took"
  ran+=("$preset (${what:+$what, }$took)")
done
# The shipped programs are built even where their tests cannot run.
for preset in "${built_only[@]}"; do
  build "$preset" " (its tests cannot run on this machine)"
done

summary="=== all tests passed: $(IFS=';'; echo "${ran[*]}" | sed 's/;/; /g')"
for note in "${left_out[@]}"; do summary+="; left out: $note"; done
echo "$summary"
