#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what is
# missing, then builds and runs every test suite.
#   - native: unit tests of the core, the POSIX backend and orvpack
#   - asan:   the same tests under AddressSanitizer and UBSan
#   - fuzz:   the archive reader's fuzz target, for a bounded time
#   - win32:  the Windows build, its tests run under Wine on a virtual screen
# Pass preset names to run only those (e.g. scripts/test.sh native win32).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native asan fuzz win32)
jobs=$(nproc)

for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: test"
  if [ "$preset" = win32 ]; then
    # One Wine prefix per run: its tests run one after another.
    ctest --preset "$preset" -j 1
  else
    ctest --preset "$preset" -j "$jobs"
  fi
done
echo "=== all tests passed: ${presets[*]}"
