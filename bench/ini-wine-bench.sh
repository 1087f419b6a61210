#!/usr/bin/env bash
# The ini engine against the system's own profile calls under Wine: keys
# item0 ... itemN-1 written one by one into a new section and read back one
# by one, for N = 1,000, 2,000 and 4,000 (or the counts given), each side on a
# file of its own. Prints the wall times; exits 1 when the two files differ.
#
#   bench/ini-wine-bench.sh [N...]
# Environment: PRESET (win32 where plain 32-bit Wine runs, else win64), BUILD_DIR
# (default build/<preset>).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

wine_bench_preset
build_dir=${BUILD_DIR:-build/$preset}
cmake --preset "$preset" -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target profile_bench -j 2 >/dev/null
program=$(find "$build_dir" -name profile_bench.exe -print -quit)
ORVELA_WINEPREFIX=$(realpath "$build_dir")/bench-wineprefix \
  exec scripts/wine-run.sh "$program" "$@"
