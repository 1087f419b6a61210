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
#   reinstall `install.exe -s package.zip` once more over the same character
#             (installed untimed just before): every file already in place,
#             so each one is compared and none is written
#   update    `install.exe -s package.zip` over the same character installed
#             untimed from another package of the same names (seed 3): every
#             file replaced
#   update1   `install.exe -s package.zip` over the same character installed
#             untimed from a package that differs from it in 1% of the files
#             (every 100th file, other contents and time: `orvpack generate
#             --change-seed 3`)
#   wipe      `remove_bench.exe <list>`, a bare DeleteFileW loop over the
#             files of the character installed untimed from the update's
#             earlier package: what deleting the version an update replaces
#             costs by itself under Wine on this disk (an
#             update keeps that version whole until it has succeeded, then
#             deletes it), so update / (install + wipe) is how far an update
#             is from what any installer that can undo it has to do
#   base, base-reinstall  with BASE=<revision>: that revision's install.exe,
#             built with the same preset (bench/lib.sh's bench_base), for a
#             first install and a reinstall, the same way as `install` and
#             `reinstall`
# on a package of 20,000 files of up to 4 KB in folders of 100 (200 folders)
# from `orvpack generate --seed 2` (the same package as
# bench/install-bench.sh).
#
#   [BASE=<revision>] bench/install-wine-bench.sh
#
# Each runs RUNS times (default 5) into a fresh folder, in a rotating order
# after one untimed warm-up run each, inside one Wine session (the server
# kept alive, so no run pays for Wine's start-up more than another); an
# install counts only when its record lists every entry. Printed: each
# median wall time with its samples, and the ratios, among them update /
# (install + wipe). Exit code 1 when a goal is missed:
#   install / orvpack extract    at most 1.20
#   reinstall / install          at most 1.30
#   update / install             at most 1.50
#   update1 / reinstall          at most 1.00
#   install / base install       at most 1.05 (with BASE)
#   reinstall / base reinstall   at most 1.05 (with BASE)
# A goal whose two tools did not both run is left out.
#
# Environment: PRESET (win32 where plain 32-bit Wine runs, else win64), RUNS,
# BASE (none by default), TOOLS (a subset of the tools above, for example
# "install base" to compare first installs only), FILES (default 20000),
# WORK_DIR (default a fresh folder under /tmp, removed at the end with the
# base's worktree; a WORK_DIR given keeps both for the next run).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_under_x "$@"

runs=${RUNS:-5}
files=${FILES:-20000}
if [ -n "${BASE:-}" ]; then
  pick_tools install base orvpack reinstall base-reinstall update update1 wipe
else
  pick_tools install orvpack reinstall update update1 wipe
fi

wine_bench_preset
bench_work_dir install-wine-bench

base_exe=
if [ -n "${BASE:-}" ]; then
  bench_base "$BASE" "$preset" install_win32
  base_exe=$base_dir/installer/win32/install.exe
fi
echo "=== building install.exe and orvpack.exe ($preset): this checkout"
bench_build . "$preset" "build/$preset" install_win32 orvpack remove_bench
install_exe=$PWD/build/$preset/installer/win32/install.exe
remove_exe=$PWD/build/$preset/wintests/remove_bench.exe
orvpack_exe=$PWD/build/$preset/tools/orvpack.exe

wine_bench_session
cd "$work"
generate() {  # generate <package> <option...>
  untimed "orvpack generate $*" "$wine" "$orvpack_exe" generate --count "$files" \
    --max-size 4096 "${@:2}" -o "$1"
}
generate package.zip --seed 2
stat -c '    %n  %s bytes' package.zip
disk_note
generate earlier.zip --seed 3
generate earlier1.zip --seed 2 --change-seed 3
package_win=$(windows_name package.zip)

# One run of tool $1 in a fresh folder; sets micros and kib.
timed_run() {
  local tool=$1 before=
  rm -rf out && mkdir out
  if [ "$tool" = orvpack ]; then
    timed orvpack "$wine" "$orvpack_exe" extract package.zip out
    return
  fi
  case $tool in
    base*) cp "$base_exe" out/install.exe ;;
    *) cp "$install_exe" out/install.exe ;;
  esac
  # The character installed already, untimed.
  case $tool in
    reinstall|base-reinstall) before=package.zip ;;
    update|wipe) before=earlier.zip ;;
    update1) before=earlier1.zip ;;
  esac
  if [ -n "$before" ]; then
    untimed "$tool: the install before" "$wine" out/install.exe -s "$(windows_name "$before")"
  fi
  if [ "$tool" = wipe ]; then
    find "$work/out/BE" -type f | sed 's|/|\\|g; s|^|Z:|' >wipe.txt
    timed wipe "$wine" "$remove_exe" "$(windows_name wipe.txt)"
    [ -z "$(find out/BE -type f)" ] || { echo "wipe left files in out/BE" >&2; exit 1; }
    return
  fi
  timed "$tool" "$wine" out/install.exe -s "$package_win"
  check_record out "$files"
}

echo "=== $runs runs per tool: ${tools[*]}"
rotate "$runs" "${tools[@]}"
rm -rf out
echo "=== median of $runs runs"
samples_table "${tools[@]}"
status=0
ratio_goal "install / orvpack extract" install orvpack 1.20
ratio_goal "reinstall / install" reinstall install 1.30
ratio_goal "update / install" update install 1.50
floor_ratio "update / (install + wipe)" update install wipe
ratio_goal "update1 / reinstall" update1 reinstall 1.00
ratio_goal "install / base install" install base 1.05
ratio_goal "reinstall / base reinstall" reinstall base-reinstall 1.05
ratio_goal "base: reinstall / install" base-reinstall base
exit $status
