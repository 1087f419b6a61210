#!/usr/bin/env bash
# Extraction benchmark: the installer's archive reader (through
# `orvpack extract`, which runs the installer's extraction loop) against
# unzip, bsdtar and 7z on two generated packages:
#   few-large   2,000 files of up to 60 KB
#   many-small  20,000 files of up to 4 KB
# both with a third of the files incompressible, in folders of 100. The
# packages come from `orvpack generate` with fixed seeds, so every machine
# measures the same bytes.
#
# Each tool extracts each package RUNS times into a fresh folder; the runs of
# the tools are interleaved in a rotating order, after one untimed warm-up run
# each. Printed per package: each tool's median wall time, its ratio to the
# fastest, and its peak memory (GNU time's maximum resident set size). The
# exit code is 1 when orvpack misses a goal.
# Goals: orvpack's ratio at most 1.00 on both packages, its peak below 8 MiB.
#
# Environment: BUILD_DIR (default build/release), WORK_DIR (default a fresh
# folder under /tmp, removed at the end), RUNS (default 7), TOOLS (default
# "orvpack unzip bsdtar 7z").
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

build_dir=${BUILD_DIR:-build/release}
runs=${RUNS:-7}
tools=(${TOOLS:-orvpack unzip bsdtar 7z})
peak_goal_kib=$((8 * 1024))

for tool in unzip bsdtar 7z; do
  if [[ " ${tools[*]} " == *" $tool "* ]] && ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run scripts/setup.sh" >&2
    exit 1
  fi
done

echo "=== building orvpack (release) in $build_dir"
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target orvpack -j 2 >/dev/null
orvpack=$(realpath "$build_dir/tools/orvpack")

bench_work_dir extract-bench

echo "=== generating packages in $work"
"$orvpack" generate --count 2000 --max-size 61440 --seed 1 -o "$work/few-large.zip" >/dev/null
"$orvpack" generate --count 20000 --max-size 4096 --seed 2 -o "$work/many-small.zip" >/dev/null
ls -l "$work"/*.zip | awk '{printf "    %s  %d bytes\n", $NF, $5}'

# The command line with which tool $1 extracts package $2 into folder $3.
command_of() {
  case $1 in
    orvpack) cmd=("$orvpack" extract "$2" "$3") ;;
    unzip) cmd=(unzip -q -o "$2" -d "$3") ;;
    bsdtar) cmd=(bsdtar -xf "$2" -C "$3") ;;
    7z) cmd=(7z x -y -bd -bso0 -bsp0 "-o$3" "$2") ;;
  esac
}

# One run of tool $1 on the current package into a fresh folder; sets micros
# and kib.
timed_run() {
  local dest=$work/out
  rm -rf "$dest"
  mkdir -p "$dest"
  sync
  command_of "$1" "$package" "$dest"
  timed "$1 on $package" "${cmd[@]}"
}

status=0
for name in few-large many-small; do
  package=$work/$name.zip
  echo "=== $name: $runs runs per tool"
  rotate "$runs" "${tools[@]}"
  fastest=$(fastest_of "${tools[@]}")
  table "$fastest" "${tools[@]}"
  if [[ " ${tools[*]} " == *" orvpack "* ]]; then
    ratio=$(awk -v m="${medians[orvpack]}" -v f="${medians[$fastest]}" 'BEGIN {printf "%.2f", m / f}')
    verdict="met"
    if awk "BEGIN {exit !($ratio > 1.0)}" || (( peaks[orvpack] >= peak_goal_kib )); then
      verdict="NOT met"
      status=1
    fi
    echo "    goal (ratio <= 1.00, peak < 8 MiB): $verdict (ratio $ratio, peak $(( peaks[orvpack] / 1024 )) MiB)"
  fi
done
exit $status
