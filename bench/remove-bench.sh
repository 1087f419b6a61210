#!/usr/bin/env bash
# Benchmark: removing an installed character of 20,000 files with the native
# uninstaller's silent removal (dropfig -s) against `rm -r` of the same tree.
#
#   bench/remove-bench.sh
#
# It builds the release preset's dropfig and orvpack, generates the
# extraction benchmark's package of 20,000 files of up to 4 KB (orvpack
# generate, seed 2, folders of 100), extracts it once into an install folder
# Host\ as the installer would (the package holds <Vendor>\<Type>\ with its
# .orv file), and writes the character's record listing every folder and
# file as the extraction run lists them. Each run copies that tree afresh
# (not timed) and times one removal of it; the two sides alternate. It prints the median of each side and their ratio, and exits 1
# when dropfig takes more than 1.5 times as long as rm -r.
#
# BUILD_DIR, WORK_DIR and RUNS (default 7) override the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

build_dir=${BUILD_DIR:-build/release}
runs=${RUNS:-7}
goal=1.5

echo "=== building dropfig and orvpack (release) in $build_dir"
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target dropfig orvpack -j 2 >/dev/null
dropfig=$(realpath "$build_dir/uninstaller/console/dropfig")
orvpack=$(realpath "$build_dir/tools/orvpack")

bench_work_dir remove-bench
# The uninstaller's log and Start menu stay inside the work folder.
export TMPDIR=$work/tmp WINEPREFIX=$work/no-prefix
mkdir -p "$TMPDIR"

echo "=== installing the character in $work/master"
"$orvpack" generate --count 20000 --max-size 4096 --seed 2 -o "$work/many-small.zip" >/dev/null
rm -rf "$work/master"
host=$work/master/Host
mkdir -p "$host"
"$orvpack" extract "$work/many-small.zip" "$host" >/dev/null
# The generated character lies in <Vendor>\<Type>\ with its .orv file.
orv=$(cd "$host" && find . -mindepth 3 -maxdepth 3 -name '*.orv' | head -1)
vendor=$(cut -d/ -f2 <<<"$orv")
type=$(cut -d/ -f3 <<<"$orv")
(
  cd "$host"
  printf '[options]\r\nAppName=Bench\r\nVendor=%s\r\nType=%s\r\nVersion=1\r\n[INSTALLEDFILE]\r\n' \
    "$vendor" "$type"
  # As the extraction run lists them: the folders first, then the files.
  { find "$vendor" -type d | sort | sed 's|$|/|'; find "$vendor" -type f | sort; } |
    sed 's|/|\\|g' | awk '{printf "item%d=%s\r\n", NR - 1, $0}'
) >"$work/uinstall.ini"
mv "$work/uinstall.ini" "$host/$vendor/$type/uinstall.ini"
items=$(grep -c '^item' "$host/$vendor/$type/uinstall.ini")
echo "    $vendor-$type: $items items, $(find "$host/$vendor" -type f | wc -l) files," \
  "$(find "$host/$vendor" -type d | wc -l) folders"

# removal <name> <command...>: times the command on a fresh copy of the
# installed tree; sets micros and kib.
removal() {
  rm -rf "$work/run"
  cp -a "$work/master" "$work/run"
  sync
  timed "$@"
  if [ -e "$work/run/Host/$vendor" ]; then
    echo "$1 left $work/run/Host/$vendor behind" >&2
    exit 1
  fi
}

# One removal by tool $1; sets micros and kib.
timed_run() {
  case $1 in
    dropfig) removal dropfig "$dropfig" -s "$vendor-$type" "$work/run/Host" ;;
    rm) removal "rm -r" rm -r "$work/run/Host/$vendor" ;;
  esac
}

echo "=== $runs runs each, alternating, after one warm-up run each"
rotate "$runs" dropfig rm
rm -rf "$work/run"

d=${medians[dropfig]}
r=${medians[rm]}
awk -v d="$d" -v r="$r" -v goal="$goal" 'BEGIN {
  printf "    %-12s %9s\n", "remover", "median"
  printf "    %-12s %8.3fs\n", "dropfig -s", d / 1e6
  printf "    %-12s %8.3fs\n", "rm -r", r / 1e6
  printf "    ratio %.2f (goal: at most %.2f)\n", d / r, goal
  exit !(d / r <= goal)
}' && status=0 || status=1
[ $status -eq 0 ] || echo "dropfig misses its goal" >&2
exit $status
