#!/usr/bin/env bash
# Install benchmark: the native installer's whole silent run against bare
# extractions of the same archive, side by side in one run:
#   install   `install -s package.zip`: start-up (working folder, setup file
#             and dropfig.ex_ pre-extracted), the extraction run with its
#             [INSTALLEDFILE] record, the uninstall record, dropfig.exe, the
#             archive copy; the installer binary is copied into a fresh
#             folder first (archive mode installs beside the installer)
#   orvpack   `orvpack extract`: the archive reader's bare extraction run
#   bsdtar, unzip
# on a package of 20,000 files of up to 4 KB (a third incompressible, in
# folders of 100) from `orvpack generate --seed 2`, whose setup file and
# dropfig.ex_ come last, as in every package.
#
# Each tool runs RUNS times into a fresh folder, interleaved in a rotating
# order after one untimed warm-up run each. Printed: each tool's median wall
# time, its ratio to the fastest peer (orvpack, bsdtar, unzip) and its peak
# memory (GNU time's maximum resident set size). Exit code 1 when the install
# misses a goal: within 1.30x of the fastest peer, peak below 8 MiB.
#
# With BASE_BUILD_DIR (a release build of an earlier commit, made by the
# caller, for example in a second worktree), that build's installer runs
# beside the others as `base`, and the install must also stay within 1.03x
# of it.
#
# Environment: BUILD_DIR (default build/release), BASE_BUILD_DIR (none by
# default), WORK_DIR (default a fresh folder under /tmp, removed at the end),
# RUNS (default 7), FILES (default 20000).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

build_dir=${BUILD_DIR:-build/release}
runs=${RUNS:-7}
files=${FILES:-20000}
tools=(install orvpack bsdtar unzip)
base_installer=
if [ -n "${BASE_BUILD_DIR:-}" ]; then
  base_installer=$(realpath "$BASE_BUILD_DIR/installer/install")
  tools=(install base orvpack bsdtar unzip)
fi
peers=(orvpack bsdtar unzip)
peak_goal_kib=$((8 * 1024))

for tool in unzip bsdtar; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done

echo "=== building install and orvpack (release) in $build_dir"
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target orvpack install_native -j 2 >/dev/null
orvpack=$(realpath "$build_dir/tools/orvpack")
installer=$(realpath "$build_dir/installer/install")

bench_work_dir install-bench
# A Wine prefix of our own (empty: no Programs folder, so no shortcut) and a
# temporary folder of our own for the working folders and the silent log.
mkdir -p "$work/prefix" "$work/tmp"
export WINEPREFIX=$work/prefix TMPDIR=$work/tmp

echo "=== generating the package in $work"
package=$work/package.zip
"$orvpack" generate --count "$files" --max-size 4096 --seed 2 -o "$package" >/dev/null
ls -l "$package" | awk '{printf "    %s  %d bytes\n", $NF, $5}'

# The command line with which tool $1 extracts the package into folder $2.
command_of() {
  case $1 in
    install) cp "$installer" "$2/install"; cmd=("$2/install" -s "$package") ;;
    base) cp "$base_installer" "$2/install"; cmd=("$2/install" -s "$package") ;;
    orvpack) cmd=("$orvpack" extract "$package" "$2") ;;
    unzip) cmd=(unzip -q -o "$package" -d "$2") ;;
    bsdtar) cmd=(bsdtar -xf "$package" -C "$2") ;;
  esac
}

# One run of tool $1 into a fresh folder; sets micros and kib.
timed_run() {
  local dest=$work/out
  rm -rf "$dest" "$work/tmp"/orvela-*/'$$TMP$$'*
  mkdir -p "$dest"
  command_of "$1" "$dest"
  sync
  timed "$1" "${cmd[@]}"
  if [ "$1" = install ] || [ "$1" = base ]; then
    # The install is complete: every entry recorded, the record and the
    # uninstaller in place.
    local record=$dest/BE/NC/uinstall.ini
    [ -f "$record" ] && [ -f "$dest/dropfig.exe" ] ||
      { echo "install left no record or uninstaller" >&2; exit 1; }
    local items
    items=$(grep -c '^item[0-9]*=BE' "$record")
    local entries=$(( files + files / 100 + 3 ))
    [ "$items" -eq "$entries" ] ||
      { echo "the record holds $items entries, not $entries" >&2; exit 1; }
  fi
}

echo "=== $runs runs per tool"
rotate "$runs" "${tools[@]}"
fastest=$(fastest_of "${peers[@]}")
table "$fastest" "${tools[@]}"
ratio=$(awk -v m="${medians[install]}" -v f="${medians[$fastest]}" 'BEGIN {printf "%.2f", m / f}')
status=0
verdict="met"
if awk "BEGIN {exit !($ratio > 1.30)}" || (( peaks[install] >= peak_goal_kib )); then
  verdict="NOT met"
  status=1
fi
echo "    goal (install within 1.30x of $fastest, peak < 8 MiB): $verdict" \
     "(ratio $ratio, peak $(awk -v k="${peaks[install]}" 'BEGIN {printf "%.1f", k / 1024}') MiB)"
if [ -n "$base_installer" ]; then
  base_ratio=$(awk -v m="${medians[install]}" -v b="${medians[base]}" 'BEGIN {printf "%.3f", m / b}')
  base_verdict="met"
  if awk "BEGIN {exit !($base_ratio > 1.03)}"; then
    base_verdict="NOT met"
    status=1
  fi
  echo "    goal (install within 1.03x of base): $base_verdict (ratio $base_ratio)"
fi
exit $status
