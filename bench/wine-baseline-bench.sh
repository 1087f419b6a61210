#!/usr/bin/env bash
# This checkout's Windows programs against another revision's, under Wine,
# side by side in one Wine session:
#   install, base         `install.exe -s package.zip` (archive mode, into a
#                         fresh folder) by this build and by the other
#   remove, base-remove   `dropfig.exe -s BE-NC` on what that build's
#                         install left (installed untimed just before), the
#                         uninstaller being the same build's dropfig.exe
# on the 20,000-file package of bench/install-wine-bench.sh (orvpack
# generate, seed 2, files of up to 4 KB).
#
#   BASE=<revision> bench/wine-baseline-bench.sh
#
# The other revision is built with the same preset through bench/lib.sh's
# bench_base (a detached git worktree in the work folder). Each runs RUNS
# times in a rotating order after one untimed warm-up run each; an install
# counts only when its record lists every entry, a removal only when it
# leaves nothing of the character. Printed: the median wall times with
# their samples and the ratios of this build to the other; the exit code is
# 1 when a ratio exceeds GOAL (default 1.05).
#
# Environment: BASE (required), PRESET (win32 where plain 32-bit Wine runs,
# else win64), RUNS (default 5), FILES (default 20000), GOAL, TOOLS (a subset
# of the tools above), WORK_DIR (default a fresh folder under /tmp, removed
# at the end with the worktree; a WORK_DIR given keeps both, and the other
# build is reused by the next run).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_under_x "$@"

: "${BASE:?"BASE=<revision> names the build to compare with"}"
goal=${GOAL:-1.05}
runs=${RUNS:-5}
files=${FILES:-20000}
pick_tools install base remove base-remove

wine_bench_preset
bench_work_dir wine-baseline-bench

bench_base "$BASE" "$preset" install_win32 dropfig
echo "=== building install.exe, dropfig.exe and orvpack.exe ($preset): this checkout"
bench_build . "$preset" "build/$preset" install_win32 dropfig orvpack
new_dir=$PWD/build/$preset

wine_bench_session
cd "$work"
untimed "orvpack generate" "$wine" "$new_dir/tools/orvpack.exe" generate --count "$files" \
  --max-size 4096 --seed 2 -o package.zip
stat -c '    %n  %s bytes' package.zip
package_win=$(windows_name package.zip)

# One run of tool $1 in a folder of its own; sets micros and kib.
timed_run() {
  local tool=$1 dir=runs/$1 build=$new_dir
  [[ $tool == base* ]] && build=$base_dir
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$build/installer/win32/install.exe" "$dir/install.exe"
  case $tool in
    install|base)
      timed "$tool" "$wine" "$dir/install.exe" -s "$package_win"
      check_record "$dir" "$files"
      ;;
    remove|base-remove)
      untimed "$tool: the install before" "$wine" "$dir/install.exe" -s "$package_win"
      check_record "$dir" "$files"
      # The package carries a stand-in uninstaller; the build's own removes.
      cp "$build/uninstaller/win32/dropfig.exe" "$dir/dropfig.exe"
      cd "$dir"
      timed "$tool" "$wine" dropfig.exe -s BE-NC
      cd "$work"
      [ ! -e "$dir/BE" ] || { echo "$tool left $dir/BE behind" >&2; exit 1; }
      ;;
  esac
}

echo "=== $runs runs per tool: ${tools[*]}"
rotate "$runs" "${tools[@]}"
rm -rf runs
echo "=== median of $runs runs: this checkout against $BASE ($base_name)"
samples_table "${tools[@]}"
status=0
ratio_goal "install / base install" install base "$goal"
ratio_goal "remove / base remove" remove base-remove "$goal"
exit $status
