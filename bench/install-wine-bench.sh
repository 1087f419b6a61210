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
#   reinstall `install.exe -s package.zip` once more over the same character
#             (installed untimed just before): every file already in place,
#             so each one is compared and none is written
#   update    `install.exe -s package.zip` over the same character installed
#             untimed from another package of the same names (seed 3): every
#             file replaced, each one set aside first and its copy deleted at
#             the end (reported, no goal)
#   base      with BASE_INSTALL (the install.exe of an earlier commit, built
#             by the caller, for example in a second worktree): that build's
#             first install, the same way as `install`
#   base-reinstall  that build's reinstall, the same way as `reinstall`
#
# Each runs RUNS times (default 5) into fresh folders, in turn, after one
# untimed warm-up run each, inside one Wine session (the server kept alive,
# so no run pays for Wine's start-up more than the other). Printed: each
# median wall time and the ratios. Exit code 1 when the install takes more
# than 1.20x the bare extraction, the reinstall more than 1.30x the install,
# or (with BASE_INSTALL) the install more than 1.03x the base's.
#
# Environment: PRESET (win32 where plain 32-bit Wine runs, else win64), RUNS,
# BASE_INSTALL (none by default), TOOLS (a subset of the tools above, for
# example "install base" to compare first installs only),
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
export BENCH_BASE=${BASE_INSTALL:+$(realpath "$BASE_INSTALL")} BENCH_TOOLS=${TOOLS:-}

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
  "$wine" "$BENCH_ORVPACK" generate --count "$BENCH_FILES" --max-size 4096 --seed 3 \
      -o earlier.zip >/dev/null 2>&1

  # The package by its Windows name (the Z: drive is the root).
  package_win="Z:${BENCH_WORK//\//\\}\\package.zip"
  earlier_win="Z:${BENCH_WORK//\//\\}\\earlier.zip"

  # One run of tool $1; prints its wall time in milliseconds.
  run() {
    rm -rf out && mkdir out
    local start end status=0
    case $1 in
      install|base|reinstall|base-reinstall|update)
        case $1 in
          base*) cp "$BENCH_BASE" out/install.exe ;;
          *) cp "$BENCH_INSTALL" out/install.exe ;;
        esac
        # The character installed already, untimed.
        if [ "${1#base-}" = reinstall ]; then "$wine" out/install.exe -s "$package_win" >/dev/null 2>&1 || status=$?; fi
        if [ "$1" = update ]; then "$wine" out/install.exe -s "$earlier_win" >/dev/null 2>&1 || status=$?; fi
        start=$(date +%s%N)
        "$wine" out/install.exe -s "$package_win" >/dev/null 2>&1 || status=$?
        ;;
      orvpack)
        start=$(date +%s%N)
        "$wine" "$BENCH_ORVPACK" extract package.zip out >/dev/null 2>&1 || status=$?
        ;;
    esac
    end=$(date +%s%N)
    if [ $status -ne 0 ]; then echo "$1 failed with exit code $status" >&2; exit 1; fi
    echo $(( (end - start) / 1000000 ))
  }
  median() { sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }
  ratio() { awk -v a="$1" -v b="$2" "BEGIN {printf \"%.3f\", a / b}"; }

  tools="install orvpack reinstall"
  [ -n "$BENCH_BASE" ] && tools="install base orvpack reinstall base-reinstall"
  [ -n "$BENCH_TOOLS" ] && tools=$BENCH_TOOLS
  for tool in $tools; do run $tool >/dev/null; : >$tool.ms; done  # warm-up
  set -- $tools
  for ((i = 0; i < BENCH_RUNS; i++)); do
    # A rotating order: no tool always runs first.
    for ((k = 0; k < $#; k++)); do
      j=$(( (i + k) % $# + 1 ))
      tool=${!j}
      run $tool >>$tool.ms
    done
  done
  wineserver -k
  echo "=== median of $BENCH_RUNS runs"
  declare -A ms
  for tool in $tools; do
    ms[$tool]=$(median <$tool.ms)
    printf "    %-15s %6d ms   (%s)\n" "$tool" "${ms[$tool]}" "$(tr "\n" " " <$tool.ms)"
  done
  status=0
  has() { [ -n "${ms[$1]:-}" ]; }
  if has install && has orvpack; then
    r=$(ratio "${ms[install]}" "${ms[orvpack]}")
    echo "    install / orvpack extract  $r (goal: at most 1.20)"
    awk -v r="$r" "BEGIN {exit !(r <= 1.20)}" || status=1
  fi
  if has install && has reinstall; then
    r=$(ratio "${ms[reinstall]}" "${ms[install]}")
    echo "    reinstall / install        $r (goal: at most 1.30)"
    awk -v r="$r" "BEGIN {exit !(r <= 1.30)}" || status=1
  fi
  if has install && has base; then
    r=$(ratio "${ms[install]}" "${ms[base]}")
    echo "    install / base install     $r (goal: at most 1.03)"
    awk -v r="$r" "BEGIN {exit !(r <= 1.03)}" || status=1
  fi
  if has base && has base-reinstall; then
    echo "    base: reinstall / install  $(ratio "${ms[base-reinstall]}" "${ms[base]}")"
  fi
  if has install && has update; then
    echo "    update / install           $(ratio "${ms[update]}" "${ms[install]}")"
  fi
  if has reinstall && has base-reinstall; then
    echo "    reinstall / base reinstall $(ratio "${ms[reinstall]}" "${ms[base-reinstall]}")"
  fi
  exit $status
'
