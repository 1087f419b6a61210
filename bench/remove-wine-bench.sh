#!/usr/bin/env bash
# Removal benchmark under Wine: dropfig.exe's silent removal of a character
# of 50,000 listed files against a bare DeleteFileW loop over the same
# files, side by side in one Wine session:
#   dropfig   `dropfig.exe -s BE-NC`, started in the install folder: the
#             record read, the host asked, every listed file deleted with its
#             checks, the emptied folders and the record removed, the host told
#   deletefile `remove_bench.exe list.txt`: DeleteFileW on each listed file,
#             nothing else (the folders stay)
# The character: FILES files (default 50,000) of 64 bytes in folders of 100
# below Host\BE\NC\, its .orv file, and a record (Version 1) listing the
# folders first and then the files, as the extraction run lists them.
# A second character's record keeps the uninstaller from deleting itself.
# The tree is made once on the Linux side and copied afresh, untimed,
# before every run. Each tool runs RUNS times (default 5) in a rotating
# order after one untimed warm-up run each, the Wine server kept alive.
# Printed: each median wall time and their ratio; exit code 1 when dropfig
# takes more than 1.30x the bare loop.
#
# Environment: PRESET (win32 where 32-bit Wine runs, else win64), RUNS,
# FILES, WORK_DIR (default a fresh folder under /tmp, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/lib.sh

wine_bench_preset
goal=1.30

echo "=== building dropfig.exe and remove_bench.exe ($preset)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target dropfig remove_bench -j 2 >/dev/null

bench_work_dir remove-wine-bench
files=${FILES:-50000}

echo "=== the installed character: $files files in folders of 100"
rm -rf "$work/master"
host=$work/master/Host
python3 - "$host" "$files" <<'PY'
import os, sys
host, count = sys.argv[1], int(sys.argv[2])
char = os.path.join(host, "BE", "NC")
os.makedirs(char)
folders, names = [], []
for n in range(count):
    folder = "d%03d" % (n // 100)
    if not names or n % 100 == 0:
        os.makedirs(os.path.join(char, folder), exist_ok=True)
        folders.append("BE\\NC\\%s\\" % folder)
    name = "f%05d.dat" % n
    with open(os.path.join(char, folder, name), "wb") as f:
        f.write(b"x" * 64)
    names.append("BE\\NC\\%s\\%s" % (folder, name))
open(os.path.join(char, "BE-NC.orv"), "wb").write(b"orv")
items = folders + names + ["BE\\NC\\BE-NC.orv"]
with open(os.path.join(char, "uinstall.ini"), "wb") as f:
    f.write(b"[options]\r\nAppName=Bench\r\nVendor=BE\r\nType=NC\r\nVersion=1\r\n[INSTALLEDFILE]\r\n")
    f.write("".join("item%d=%s\r\n" % (i, v) for i, v in enumerate(items)).encode())
other = os.path.join(host, "ZZ", "YY")
os.makedirs(other)
open(os.path.join(other, "uinstall.ini"), "wb").write(
    b"[options]\r\nAppName=Other\r\nVendor=ZZ\r\nType=YY\r\nVersion=1\r\n")
PY
cp "$root/build/$preset/uninstaller/win32/dropfig.exe" "$host/dropfig.exe"
# The bare loop's list: the same files by their Windows names (Z: is /).
find "$host/BE" -name '*.dat' | sort | sed "s|^$work/master|Z:$work/run|; s|/|\\\\|g" >"$work/list.txt"
echo "    $(wc -l <"$work/list.txt") files listed"

export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEARCH=$arch
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEPREFIX=$work/prefix
export BENCH_ROOT=$root BENCH_LOADER=$loader BENCH_WORK=$work BENCH_RUNS=${RUNS:-5} BENCH_GOAL=$goal
export BENCH_REMOVE=$root/build/$preset/wintests/remove_bench.exe

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  wine=$BENCH_LOADER
  echo "=== a fresh Wine prefix"
  "$BENCH_ROOT/scripts/wine-prefix.sh" "$wine"
  wineserver -p  # stays up between the runs
  cd "$BENCH_WORK"
  list_win="Z:${BENCH_WORK//\//\\}\\list.txt"

  # One run of tool $1 on a fresh copy of the tree; prints its wall time in ms.
  run() {
    rm -rf run && cp -a master run && sync
    local start end status=0
    case $1 in
      dropfig)
        start=$(date +%s%N)
        (cd run/Host && "$wine" dropfig.exe -s BE-NC >/dev/null 2>&1) || status=$?
        end=$(date +%s%N)
        [ ! -e run/Host/BE ] || { echo "dropfig left run/Host/BE behind" >&2; status=1; }
        ;;
      deletefile)
        start=$(date +%s%N)
        "$wine" "$BENCH_REMOVE" "$list_win" >/dev/null 2>&1 || status=$?
        end=$(date +%s%N)
        ;;
    esac
    if [ $status -ne 0 ]; then echo "$1 failed with exit code $status" >&2; exit 1; fi
    echo $(( (end - start) / 1000000 ))
  }
  median() { sort -n | awk "{a[NR]=\$1} END {print a[int((NR+1)/2)]}"; }

  tools="dropfig deletefile"
  for tool in $tools; do run $tool >/dev/null; : >$tool.ms; done  # warm-up
  set -- $tools
  for ((i = 0; i < BENCH_RUNS; i++)); do
    for ((k = 0; k < $#; k++)); do
      j=$(( (i + k) % $# + 1 ))
      tool=${!j}
      run $tool >>$tool.ms
    done
  done
  rm -rf run
  wineserver -k
  echo "=== median of $BENCH_RUNS runs"
  declare -A ms
  for tool in $tools; do
    ms[$tool]=$(median <$tool.ms)
    printf "    %-12s %6d ms   (%s)\n" "$tool" "${ms[$tool]}" "$(tr "\n" " " <$tool.ms)"
  done
  r=$(awk -v a="${ms[dropfig]}" -v b="${ms[deletefile]}" "BEGIN {printf \"%.2f\", a / b}")
  echo "    dropfig -s / DeleteFileW loop  $r (goal: at most $BENCH_GOAL)"
  awk -v r="$r" -v g="$BENCH_GOAL" "BEGIN {exit !(r <= g)}"
'
