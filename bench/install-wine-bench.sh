#!/usr/bin/env bash
# Install benchmark under Wine: install.exe's whole silent run against the
# Windows build's bare extraction of the same archive, in the same prefix:
#   install   `install.exe -s package.zip`: start-up (working folder, setup
#             file and dropfig.ex_ pre-extracted), the extraction run with its
#             [INSTALLEDFILE] record, the uninstall record, dropfig.exe, the
#             archive copy; install.exe is copied into a fresh folder first
#             (archive mode installs beside the installer)
#   orvpack   `orvpack.exe extract package.zip <folder>`: the archive
#             reader's bare extraction run
# on a package of 20,000 files of up to 4 KB from `orvpack generate --seed 2`
# (the same package as bench/install-bench.sh).
#
# Both run RUNS times (default 5) into fresh folders, alternating, after one
# untimed warm-up run each, inside one Wine session (the server kept alive,
# so no run pays for Wine's start-up more than the other). Printed: each
# median wall time and the ratio. Exit code 1 when the install takes more than
# 1.20x the bare extraction.
#
# Environment: PRESET (win32 where 32-bit Wine runs, else win64), RUNS,
# FILES (default 20000), WORK_DIR (default a fresh folder under /tmp,
# removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/lib.sh

wine_bench_preset

echo "=== building install.exe and orvpack.exe ($preset)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target install_win32 orvpack -j 2 >/dev/null

bench_work_dir install-wine-bench

export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEARCH=$arch
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEPREFIX=$work/prefix
export BENCH_ROOT=$root BENCH_LOADER=$loader BENCH_WORK=$work BENCH_RUNS=${RUNS:-5} BENCH_FILES=${FILES:-20000}
export BENCH_INSTALL=$root/build/$preset/installer/win32/install.exe
export BENCH_ORVPACK=$root/build/$preset/tools/orvpack.exe

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  wine=$BENCH_LOADER
  echo "=== a fresh Wine prefix"
  "$BENCH_ROOT/scripts/wine-prefix.sh" "$wine"
  wineserver -p  # stays up between the runs
  cd "$BENCH_WORK"
  "$wine" "$BENCH_ORVPACK" generate --count "$BENCH_FILES" --max-size 4096 --seed 2 \
      -o package.zip >/dev/null 2>&1
  ls -l package.zip | awk "{printf \"    %s  %d bytes\\n\", \$NF, \$5}"

  # The package by its Windows name (the Z: drive is the root).
  package_win="Z:${BENCH_WORK//\//\\}\\package.zip"

  # One run of tool $1; prints its wall time in milliseconds.
  run() {
    rm -rf out && mkdir out
    local start end status=0
    if [ "$1" = install ]; then
      cp "$BENCH_INSTALL" out/install.exe
      start=$(date +%s%N)
      "$wine" out/install.exe -s "$package_win" >/dev/null 2>&1 || status=$?
    else
      start=$(date +%s%N)
      "$wine" "$BENCH_ORVPACK" extract package.zip out >/dev/null 2>&1 || status=$?
    fi
    end=$(date +%s%N)
    if [ $status -ne 0 ]; then echo "$1 failed with exit code $status" >&2; exit 1; fi
    echo $(( (end - start) / 1000000 ))
  }
  median() { sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }

  run install >/dev/null; run orvpack >/dev/null  # warm-up
  : >install.ms; : >orvpack.ms
  for ((i = 0; i < BENCH_RUNS; i++)); do
    if ((i % 2)); then order="orvpack install"; else order="install orvpack"; fi
    for tool in $order; do run $tool >>$tool.ms; done
  done
  wineserver -k
  install_ms=$(median <install.ms)
  orvpack_ms=$(median <orvpack.ms)
  echo "=== median of $BENCH_RUNS runs"
  printf "    install.exe -s      %6d ms\n" "$install_ms"
  printf "    orvpack.exe extract %6d ms\n" "$orvpack_ms"
  ratio=$(awk -v a="$install_ms" -v b="$orvpack_ms" "BEGIN {printf \"%.2f\", a / b}")
  echo "    ratio               $ratio (goal: at most 1.20)"
  awk -v r="$ratio" "BEGIN {exit !(r <= 1.20)}"
'
