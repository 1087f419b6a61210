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
# order after one untimed warm-up run each (bench/lib.sh's rotate), the Wine
# server kept alive. Printed: each median wall time with its samples and
# their ratio; exit code 1 when dropfig takes more than 1.30x the bare loop.
#
# Environment: PRESET (win32 where 32-bit Wine runs, else win64), RUNS,
# FILES, WORK_DIR (default a fresh folder under /tmp, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/lib.sh
bench_under_x "$@"

goal=1.30
runs=${RUNS:-5}
files=${FILES:-50000}
wine_bench_preset
bench_work_dir remove-wine-bench

echo "=== building dropfig.exe and remove_bench.exe ($preset)"
bench_build . "$preset" "build/$preset" dropfig remove_bench
remove_exe=$root/build/$preset/wintests/remove_bench.exe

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

wine_bench_session
cd "$work"
list_win=$(windows_name list.txt)

# One run of tool $1 on a fresh copy of the tree; sets micros and kib.
timed_run() {
  rm -rf run && cp -a master run && sync
  case $1 in
    dropfig)
      cd run/Host
      timed dropfig "$wine" dropfig.exe -s BE-NC
      cd "$work"
      [ ! -e run/Host/BE ] || { echo "dropfig left run/Host/BE behind" >&2; exit 1; }
      ;;
    deletefile)
      timed deletefile "$wine" "$remove_exe" "$list_win"
      ;;
  esac
}

echo "=== $runs runs per tool: dropfig deletefile"
rotate "$runs" dropfig deletefile
rm -rf run
echo "=== median of $runs runs"
samples_table dropfig deletefile
status=0
ratio_goal "dropfig -s / DeleteFileW loop" dropfig deletefile "$goal"
exit $status
