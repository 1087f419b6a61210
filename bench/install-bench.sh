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
#   reinstall `install -s package.zip` once more over the same character
#             (installed untimed just before): every file already in place
#   update    `install -s package.zip` over the same character installed
#             untimed from another package of the same names (seed 3): every
#             file replaced
#   update1   `install -s package.zip` over the same character installed
#             untimed from a package that differs from it in 1% of the files
#             (every 100th file, other contents and time: `orvpack generate
#             --change-seed 3`)
#   wipe      `rm -rf` of the character folder installed untimed from the
#             update's earlier package: what deleting the version an update
#             replaces costs on this disk by itself (an update keeps that
#             version whole until it has succeeded, then deletes it), so
#             update / (install + wipe) is how far an update is from what
#             any installer that can undo it has to do
#   base, base-reinstall  with BASE=<revision>: that revision's installer,
#             built with the release preset (bench/lib.sh's bench_base), for
#             a first install and a reinstall, the same way as `install` and
#             `reinstall`
# on a package of 20,000 files of up to 4 KB (a third incompressible, in
# folders of 100: 200 folders) from `orvpack generate --seed 2`, whose setup
# file and dropfig.ex_ come last, as in every package.
#
#   [BASE=<revision>] bench/install-bench.sh
#
# Each tool runs RUNS times into a fresh folder, interleaved in a rotating
# order after one untimed warm-up run each; an install counts only when its
# record lists every entry. Printed: each tool's median wall time, its ratio
# to the fastest peer (orvpack, bsdtar, unzip) and its peak memory (GNU
# time's maximum resident set size), then the ratios between the installs and
# update / (install + wipe).
# Exit code 1 when a goal is missed:
#   install                      within 1.30x of the fastest peer, peak
#                                below 8 MiB
#   update / install             at most 1.20
#   update1 / reinstall          at most 1.00
#   install / base install       at most 1.05 (with BASE)
#   reinstall / base reinstall   at most 1.05 (with BASE)
# A goal whose tools did not run is left out.
#
# Environment: BUILD_DIR (default build/release), BASE (none by default),
# TOOLS (a subset of the tools above), WORK_DIR (default a fresh folder
# under /tmp, removed at the end with the base's worktree; a WORK_DIR given
# keeps both for the next run), RUNS (default 7), FILES (default 20000).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

build_dir=${BUILD_DIR:-build/release}
runs=${RUNS:-7}
files=${FILES:-20000}
if [ -n "${BASE:-}" ]; then
  pick_tools install base orvpack bsdtar unzip reinstall base-reinstall update update1 wipe
else
  pick_tools install orvpack bsdtar unzip reinstall update update1 wipe
fi
peers=()
for tool in "${tools[@]}"; do
  case $tool in orvpack|bsdtar|unzip) peers+=("$tool") ;; esac
done
peak_goal_kib=$((8 * 1024))

for tool in unzip bsdtar; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done

bench_work_dir install-bench

base_installer=
if [ -n "${BASE:-}" ]; then
  bench_base "$BASE" release install_native
  base_installer=$base_dir/installer/install
fi
echo "=== building install and orvpack (release) in $build_dir"
bench_build . release "$build_dir" orvpack install_native
orvpack=$(realpath "$build_dir/tools/orvpack")
installer=$(realpath "$build_dir/installer/install")

# A Wine prefix of our own (empty: no Programs folder, so no shortcut) and a
# temporary folder of our own for the working folders and the silent log.
mkdir -p "$work/prefix" "$work/tmp"
export WINEPREFIX=$work/prefix TMPDIR=$work/tmp

echo "=== generating the packages in $work"
package=$work/package.zip
"$orvpack" generate --count "$files" --max-size 4096 --seed 2 -o "$package" >/dev/null
stat -c '    %n  %s bytes' "$package"
disk_note
"$orvpack" generate --count "$files" --max-size 4096 --seed 3 -o "$work/earlier.zip" >/dev/null
"$orvpack" generate --count "$files" --max-size 4096 --seed 2 --change-seed 3 \
  -o "$work/earlier1.zip" >/dev/null

# The command line with which tool $1 extracts the package into folder $2,
# and (`before`) the package installed there untimed first, if any.
command_of() {
  before=
  case $1 in
    install|reinstall|update|update1) cp "$installer" "$2/install"; cmd=("$2/install" -s "$package") ;;
    base|base-reinstall) cp "$base_installer" "$2/install"; cmd=("$2/install" -s "$package") ;;
    orvpack) cmd=("$orvpack" extract "$package" "$2") ;;
    unzip) cmd=(unzip -q -o "$package" -d "$2") ;;
    bsdtar) cmd=(bsdtar -xf "$package" -C "$2") ;;
    wipe) cp "$installer" "$2/install"; cmd=(rm -rf "$2/BE") ;;
  esac
  case $1 in
    reinstall|base-reinstall) before=$package ;;
    update|wipe) before=$work/earlier.zip ;;
    update1) before=$work/earlier1.zip ;;
  esac
}

# One run of tool $1 into a fresh folder; sets micros and kib.
timed_run() {
  local dest=$work/out
  # shellcheck disable=SC2016 # a literal name
  rm -rf "$dest" "$work/tmp"/orvela-*/'$$TMP$$'*
  mkdir -p "$dest"
  command_of "$1" "$dest"
  if [ -n "$before" ]; then
    untimed "$1: the install before" "$dest/install" -s "$before"
    check_record "$dest" "$files"
  fi
  sync
  timed "$1" "${cmd[@]}"
  case $1 in
    orvpack|unzip|bsdtar|wipe) ;;
    *) check_record "$dest" "$files" ;;
  esac
}

echo "=== $runs runs per tool: ${tools[*]}"
rotate "$runs" "${tools[@]}"
rm -rf "$work/out"
if [ ${#peers[@]} -gt 0 ]; then fastest=$(fastest_of "${peers[@]}"); else fastest=$(fastest_of "${tools[@]}"); fi
table "$fastest" "${tools[@]}"
status=0
if [ -n "${medians[install]:-}" ]; then
  peak=$(awk -v k="${peaks[install]}" 'BEGIN {printf "%.1f", k / 1024}')
  verdict="met"
  (( peaks[install] < peak_goal_kib )) || verdict="NOT met"
  if [ ${#peers[@]} -gt 0 ]; then
    ratio=$(awk -v m="${medians[install]}" -v f="${medians[$fastest]}" 'BEGIN {printf "%.2f", m / f}')
    awk -v r="$ratio" 'BEGIN {exit !(r <= 1.30)}' || verdict="NOT met"
    echo "    goal (install within 1.30x of $fastest, peak < 8 MiB): $verdict" \
         "(ratio $ratio, peak $peak MiB)"
  else
    echo "    goal (install's peak < 8 MiB): $verdict (peak $peak MiB)"
  fi
  [ "$verdict" = met ] || status=1
fi
ratio_goal "reinstall / install" reinstall install
ratio_goal "update / install" update install 1.20
floor_ratio "update / (install + wipe)" update install wipe
ratio_goal "update1 / reinstall" update1 reinstall 1.00
ratio_goal "install / base install" install base 1.05
ratio_goal "reinstall / base reinstall" reinstall base-reinstall 1.05
ratio_goal "base: reinstall / install" base-reinstall base
exit $status
