#!/usr/bin/env bash
# The main job, from a fresh Debian 12 machine: installs what is missing,
# builds the programs it runs and nothing else (the test suites are
# scripts/test.sh's), packs the sample character in examples/sample (licence
# and install-folder dialogs) with orvpack, and installs it:
#   - with a display ($DISPLAY set and standard input a terminal), install.exe
#     opens under Wine on that display for you to click through;
#   - without one, it installs silently under Wine on a virtual screen and
#     once more with the native install;
# then prints the Windows installer's log, each installed tree and its
# uninstall record, all in UTF-8. Wine's own messages go to build/sample/*.log.
#
# The first install comes as early as it can: the native orvpack and the
# Windows install.exe and dropfig.exe are built first, while the Wine prefix
# is made; the native install and dropfig are built after the Wine install.
#
# Everything it makes is under build/sample/: the packages, the Wine prefix
# (wineprefix/, with OrvelaDesk's folder C:\OrvelaDesk\ registered) and the
# native install's tree (native/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
. scripts/wine-arch.sh
jobs=$(nproc)
out=build/sample
rm -rf "$out" && mkdir -p "$out"

# The programs people get are 32-bit (win32), and they are the ones run
# here: under plain 32-bit Wine, or where the kernel runs no 32-bit code under
# 32-bit Wine emulated by qemu-i386 (scripts/setup.sh installs it).
if ! wine_mode=$(wine_how win32 2>&1); then
  echo "run.sh: this machine cannot run 32-bit Wine: $wine_mode" >&2
  exit 1
fi
echo "(the sample is installed with the shipped 32-bit programs under $(wine_describe win32 "$wine_mode"))"

# The Wine prefix is made while the programs build: a prefix in which
# OrvelaDesk is "installed" (its folder exists and its registry value
# InstallPath names it, as the host's own installation leaves it).
register_host() {  # PREFIX-FOLDER
  mkdir -p "$1/drive_c/OrvelaDesk"
  printf '\n[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1765000000\n"InstallPath"="C:\\\\OrvelaDesk\\\\"\n' \
    >> "$1/user.reg"
}
prefix=$(pwd)/$out/wineprefix
ORVELA_WINE_ARCH=win32 ORVELA_WINEPREFIX=$prefix bash scripts/wine-run.sh --new-prefix \
  >"$out/wine-prefix.log" 2>&1 &
prefix_maker=$!

# Only the programs the job runs are built, and those of the first install
# first; the test suites are the test command's (scripts/test.sh). The
# native programs come from the debug build the native tests use too.
# build PRESET TARGET...
build() {
  echo "=== build: $1 (${*:2})"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs" --target "${@:2}"
}
build native orvpack
build win32 install_win32 dropfig

orvpack=build/native/tools/orvpack

# pack STUB OUTPUT: the sample, behind STUB, with the shipped dropfig.exe
# carried as dropfig.ex_.
pack() {
  local pre=$out/pre
  mkdir -p "$pre"
  cp build/win32/uninstaller/win32/dropfig.exe "$pre/dropfig.ex_"
  cp examples/sample/pre/* "$pre/"
  "$orvpack" build --stub "$1" --files examples/sample/files \
    --setup examples/sample/setup.ini \
    --pre "$pre/dropfig.ex_" --pre "$pre/license.txt" --pre "$pre/readme.txt" -o "$2"
}

echo "=== orvpack build"
package=$out/sample-install.exe
pack build/win32/installer/win32/install.exe "$package"
echo "=== orvpack check"
"$orvpack" check "$package"
echo "=== orvpack list"
"$orvpack" list "$package"

# show ROOT RECORD: the installed tree and the uninstall record (in UTF-8).
show() {
  echo "--- installed files under $1"
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort)
  echo "--- uninstall record $2"
  iconv -f CP932 -t UTF-8 "$2" | tr -d '\r'
}

echo "=== Wine prefix (32-bit programs)"
wait "$prefix_maker" || { cat "$out/wine-prefix.log" >&2; exit 1; }
register_host "$prefix"

# Wine's own messages go to a file: wine.log beside the prefix.
wine_log=$(pwd)/$out/wine.log

# The log a silent run of install.exe writes into the prefix's temporary
# folder (code page 932, CR LF), in UTF-8.
show_install_log() {
  local log
  log=$(find "$prefix/drive_c/users" -name OrvelaInstall.log 2>/dev/null | head -n 1)
  [ -n "$log" ] || return 0
  echo "--- the installer's log"
  iconv -f CP932 -t UTF-8 "$log" | tr -d '\r' | sed 's/^/    /'
}

if [ -n "${DISPLAY:-}" ] && [ -t 0 ]; then
  echo "=== install.exe under Wine on $DISPLAY: click through the installer"
  wine_use win32 "$wine_mode"
  status=0
  LC_ALL=ja_JP.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" "$wine_loader" "$package" \
    >"$wine_log" 2>&1 || status=$?
  WINEPREFIX=$prefix wineserver --wait
  echo "install.exe ended with exit code $status"
  [ -f "$prefix/drive_c/OrvelaDesk/AB/CD-01/uinstall.ini" ] &&
    show "$prefix/drive_c/OrvelaDesk" "$prefix/drive_c/OrvelaDesk/AB/CD-01/uinstall.ini"
  exit 0
fi

echo "=== install.exe -s under Wine (no display: silent install)"
status=0
ORVELA_WINEPREFIX=$prefix bash scripts/wine-run.sh "$package" -s >"$wine_log" 2>&1 || status=$?
show_install_log
if [ $status -ne 0 ]; then
  echo "install.exe -s ended with exit code $status; Wine's output ($wine_log):"
  iconv -f CP932 -t UTF-8 -c "$wine_log" | tr -d '\r'
  exit 1
fi
show "$prefix/drive_c/OrvelaDesk" "$prefix/drive_c/OrvelaDesk/AB/CD-01/uinstall.ini"

# The same package behind the native installer, which installs it on Linux.
build native install_native dropfig
native_package=$out/sample-install-native
pack build/native/installer/install "$native_package"
chmod +x "$native_package"

# The native install maps Windows paths through a prefix of its own: drive C
# is native/drive_c, and its registry names C:\OrvelaDesk\ as above.
native=$(pwd)/$out/native
mkdir -p "$native/dosdevices" "$native/drive_c"
ln -s ../drive_c "$native/dosdevices/c:"
printf 'WINE REGISTRY Version 2\n' > "$native/user.reg"
register_host "$native"
echo "=== native install -s"
WINEPREFIX=$native "$native_package" -s
show "$native/drive_c/OrvelaDesk" "$native/drive_c/OrvelaDesk/AB/CD-01/uinstall.ini"
echo "=== done: $package"
