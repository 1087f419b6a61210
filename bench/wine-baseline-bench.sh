#!/usr/bin/env bash
# This checkout's Windows programs against another revision's, under Wine,
# side by side in one Wine session:
#   install   `install.exe -s package.zip` (archive mode, into a fresh folder)
#   remove    `dropfig.exe -s BE-NC` on what that install left, the
#             uninstaller being the same build's dropfig.exe
# on the 20,000-file package of bench/install-wine-bench.sh (orvpack
# generate, seed 2, files of up to 4 KB).
#
#   BASE=<revision> bench/wine-baseline-bench.sh
#
# The other revision is checked out into a second git worktree in the work
# folder and built there with the same preset. Each round runs both builds'
# install and removal once, alternating which build goes first, after one
# untimed warm-up round. Printed: the median wall times and the ratios of
# this build to the other; the exit code is 1 when a ratio exceeds GOAL
# (default 1.05).
#
# Environment: BASE (required), PRESET (win32 where plain 32-bit Wine runs, else
# win64), RUNS (default 5), FILES (default 20000), GOAL, WORK_DIR (default a
# fresh folder under /tmp, removed at the end with the worktree; a WORK_DIR
# given keeps both, and the other build is reused by the next run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/lib.sh

base=${BASE:?"BASE=<revision> names the build to compare with"}
base_commit=$(git rev-parse --verify "$base^{commit}")
goal=${GOAL:-1.05}

wine_bench_preset

bench_work_dir wine-baseline-bench
base_tree=$work/base
# A work folder of one's own (WORK_DIR) keeps the other build for the next
# run; a temporary one goes with its worktree.
if [ -z "${WORK_DIR:-}" ]; then
  trap 'git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fi

build() {  # build <source tree>
  (cd "$1" && cmake --preset "$preset" >/dev/null &&
     cmake --build --preset "$preset" --target install_win32 dropfig orvpack -j 2 >/dev/null)
}
echo "=== building install.exe and dropfig.exe ($preset): this checkout"
build "$root"
echo "=== building install.exe and dropfig.exe ($preset): $base (${base_commit:0:12})"
if [ "$(git -C "$base_tree" rev-parse HEAD 2>/dev/null)" != "$base_commit" ]; then
  git worktree remove --force "$base_tree" >/dev/null 2>&1 || rm -rf "$base_tree"
  git worktree add --detach "$base_tree" "$base_commit" >/dev/null
fi
build "$base_tree"

export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEARCH=$arch
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEPREFIX=$work/prefix
export BENCH_LOADER=$loader BENCH_WORK=$work BENCH_RUNS=${RUNS:-5} BENCH_FILES=${FILES:-20000}
export BENCH_GOAL=$goal BENCH_BASE_NAME=${base_commit:0:12}
export BENCH_NEW=$root/build/$preset BENCH_BASE=$base_tree/build/$preset

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  wine=$BENCH_LOADER
  echo "=== a fresh Wine prefix"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver --wait
  wineserver -p  # stays up between the runs
  cd "$BENCH_WORK"
  "$wine" "$BENCH_NEW/tools/orvpack.exe" generate --count "$BENCH_FILES" --max-size 4096 \
      --seed 2 -o package.zip >/dev/null 2>&1
  ls -l package.zip | awk "{printf \"    %s  %d bytes\\n\", \$NF, \$5}"
  package_win="Z:${BENCH_WORK//\//\\}\\package.zip"

  # run <build: new|base> <round>: one install and one removal by that
  # build in a folder of their own; appends the two wall times (ms).
  run() {
    local build=$1 dir=runs/$1-$2 tree start end status=0
    if [ "$1" = new ]; then tree=$BENCH_NEW; else tree=$BENCH_BASE; fi
    mkdir -p "$dir"
    cp "$tree/installer/win32/install.exe" "$dir/install.exe"
    start=$(date +%s%N)
    "$wine" "$dir/install.exe" -s "$package_win" >/dev/null 2>&1 || status=$?
    end=$(date +%s%N)
    [ $status -eq 0 ] || { echo "$build install failed with exit code $status" >&2; exit 1; }
    echo $(( (end - start) / 1000000 )) >>"install-$build.ms"
    # The package carries a stand-in uninstaller; the build'"'"'s own removes.
    cp "$tree/uninstaller/win32/dropfig.exe" "$dir/dropfig.exe"
    start=$(date +%s%N)
    (cd "$dir" && "$wine" dropfig.exe -s BE-NC >/dev/null 2>&1) || status=$?
    end=$(date +%s%N)
    [ $status -eq 0 ] || { echo "$build removal failed with exit code $status" >&2; exit 1; }
    echo $(( (end - start) / 1000000 )) >>"remove-$build.ms"
  }
  median() { sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }

  rm -rf runs ./*.ms
  run new warm; run base warm
  rm -f ./*.ms
  for ((i = 0; i < BENCH_RUNS; i++)); do
    if ((i % 2)); then order="base new"; else order="new base"; fi
    for build in $order; do run $build $i; done
  done
  wineserver -k
  echo "=== median of $BENCH_RUNS runs: this checkout against $BENCH_BASE_NAME"
  failed=0
  for step in install remove; do
    new_ms=$(median <"$step-new.ms")
    base_ms=$(median <"$step-base.ms")
    ratio=$(awk -v a="$new_ms" -v b="$base_ms" "BEGIN {printf \"%.3f\", a / b}")
    printf "    %-8s this %7d ms   base %7d ms   ratio %s (goal: at most %s)\n" \
        "$step" "$new_ms" "$base_ms" "$ratio" "$BENCH_GOAL"
    awk -v r="$ratio" -v g="$BENCH_GOAL" "BEGIN {exit !(r <= g)}" || failed=1
  done
  exit $failed
'
