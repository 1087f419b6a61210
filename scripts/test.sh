#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what is
# missing, then builds and runs every test suite.
#   - native: unit tests of the core, the POSIX backend and orvpack
#   - asan:   the same tests under AddressSanitizer and UBSan
#   - fuzz:   the fuzz targets (archive reader, ini engine, version-resource
#             reader), each for a bounded time
#   - win32:  the shipped 32-bit Windows build, its tests under 32-bit Wine
#   - win64:  the same sources built for x86-64, its tests under 64-bit Wine
# The Windows tests run for every architecture this machine can run (some
# machines cannot run 32-bit programs at all); an architecture it cannot run
# is still built, and the run says which tests were left out and why. A run
# in which no Windows tests could run fails.
# Pass preset names to run only those (e.g. scripts/test.sh native win64).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Succeeds when this machine runs Wine for the preset's architecture (win32
# or win64); prints the reason when it does not.
can_run_wine() {
  scripts/wine-run.sh --can-run "$1" 2>&1
}

tested=()      # presets built and tested
built_only=()  # Windows presets built whose tests this machine cannot run
left_out=()    # "<preset> tests: <reason>" for each of those

if [ $# -gt 0 ]; then
  # Named presets: each one runs, or the run stops before building anything.
  for preset in "$@"; do
    case $preset in
      win32|win64)
        if ! reason=$(can_run_wine "$preset"); then
          echo "test.sh: cannot test $preset on this machine: $reason" >&2
          exit 1
        fi ;;
    esac
  done
  tested=("$@")
else
  tested=(native asan fuzz)
  windows=()
  for preset in win32 win64; do
    if reason=$(can_run_wine "$preset"); then
      windows+=("$preset")
    else
      built_only+=("$preset")
      left_out+=("$preset tests: $reason")
    fi
  done
  tested+=("${windows[@]}")
  echo "=== Windows tests to run: ${windows[*]:-none}"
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

for preset in "${tested[@]}"; do
  build "$preset"
  echo "=== $preset: test"
  case $preset in
    # One Wine prefix per build: its tests run one after another.
    win32|win64) ctest --preset "$preset" -j 1 ;;
    *) ctest --preset "$preset" -j "$jobs" ;;
  esac
done
# The shipped programs are built even where their tests cannot run.
for preset in "${built_only[@]}"; do
  build "$preset" " (its tests cannot run on this machine)"
done

summary="=== all tests passed: ${tested[*]}"
for note in "${left_out[@]}"; do summary+="; left out: $note"; done
echo "$summary"
