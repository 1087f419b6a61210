#!/usr/bin/env bash
# The kit on its own, as a character author gets it: makes the kit of a
# Windows build with CPack, unpacks it into a fresh Wine prefix under a folder
# with Japanese names, and from there
#   1. builds the sample character with the kit's orvpack.exe and checks it,
#   2. installs it with `<package> -s` and removes it with `dropfig.exe -s`,
#   3. signs it with a throwaway certificate (osslsigncode), checks that
#      orvpack.exe calls it signed, and installs and removes it again.
# Nothing of the build is used but the kit (and the Wine runner).
#
#   kit-test.sh BUILD-DIR win32|win64 WORK-DIR
#
# CTest runs it in the Windows presets (test kit.sample). WORK-DIR is deleted
# and made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
arch=$2
work=$3
wine_run=$root/scripts/wine-run.sh

fail() { echo "kit-test: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

echo "=== the kit"
(cd "$build" && cpack -G ZIP --config CPackConfig.cmake -B "$work/cpack" >"$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
kit_zip=$(ls "$work"/cpack/orvela-kit-*-"$arch".zip)
listing=$(unzip -Z1 "$kit_zip")
sed 's/^/    /' <<<"$listing"
expected=(install.exe dropfig.exe orvpack.exe docs/authoring.md sample/setup.ini
          sample/pre/dropfig.ex_ sample/pre/license.txt sample/pre/readme.txt
          sample/files/AB/CD-01/AB-CD-01.orv)
for f in "${expected[@]}"; do
  grep -qx "orvela-kit-[^/]*-$arch/$f" <<<"$listing" || fail "the kit lacks $f"
done

echo "=== a fresh Wine prefix ($arch) with OrvelaDesk's folder registered"
prefix=$work/prefix
export ORVELA_WINEPREFIX=$prefix
ORVELA_WINE_ARCH=$arch bash "$wine_run" --new-prefix
mkdir -p "$prefix/drive_c/OrvelaDesk"
printf '\n[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1765000000\n"InstallPath"="C:\\\\OrvelaDesk\\\\"\n' \
  >>"$prefix/user.reg"

# The kit where an author would unpack it: C:\キャラ作り\キット\.
authoring=$prefix/drive_c/キャラ作り
mkdir -p "$authoring"
unzip -q "$kit_zip" -d "$authoring"
mv "$authoring"/orvela-kit-* "$authoring/キット"
kit=$authoring/キット

# wine KIT-PROGRAM ARGUMENT...: runs a program from the kit's folder, which
# is the program's current folder; Wine's messages go to a file, the
# program's standard output and error (code page 932) come out as UTF-8.
wine_in_kit() {
  local status=0
  (cd "$kit" && bash "$wine_run" "$@" >"$work/out" 2>"$work/err") || status=$?
  iconv -f CP932 -t UTF-8 "$work/out" | tr -d '\r' | sed 's/^/    /'
  iconv -f CP932 -t UTF-8 "$work/err" | tr -d '\r' | sed 's/^/    /' >&2
  return $status
}

echo "=== orvpack.exe build (in C:\\キャラ作り\\キット)"
wine_in_kit "$kit/orvpack.exe" build --stub install.exe --files 'sample\files' \
  --setup 'sample\setup.ini' --pre 'sample\pre\dropfig.ex_' --pre 'sample\pre\license.txt' \
  --pre 'sample\pre\readme.txt' -o 'サンプル.exe' || fail "orvpack.exe build failed"
[ -s "$kit/サンプル.exe" ] || fail "orvpack.exe build wrote no package"

echo "=== orvpack.exe check"
wine_in_kit "$kit/orvpack.exe" check 'サンプル.exe' || fail "orvpack.exe check found errors"
grep -q '^signature: none' "$work/out" || fail "an unsigned package is not called unsigned"

orvela=$prefix/drive_c/OrvelaDesk
# install_and_remove PACKAGE: a silent install, its files checked, then a
# silent removal by the installed dropfig.exe.
install_and_remove() {
  echo "=== $(basename "$1") -s"
  wine_in_kit "$1" -s || fail "the silent install of $(basename "$1") failed"
  for f in AB/CD-01/uinstall.ini AB/CD-01/AB-CD-01.orv AB/CD-01/表情.txt dropfig.exe; do
    [ -f "$orvela/$f" ] || fail "the install left no $f"
  done
  echo "=== dropfig.exe -s AB-CD-01"
  wine_in_kit "$orvela/dropfig.exe" -s AB-CD-01 || fail "the silent removal failed"
  [ ! -e "$orvela/AB" ] || fail "the removal left $(cd "$orvela" && find AB | tr '\n' ' ')"
}
install_and_remove "$kit/サンプル.exe"

echo "=== signed with a throwaway certificate"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Orvela kit test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" ||
  { cat "$work/openssl.log" >&2; fail "openssl failed"; }
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "サンプル" \
  -in "$kit/サンプル.exe" -out "$kit/サンプル-署名.exe" >"$work/sign.log" ||
  { cat "$work/sign.log" >&2; fail "osslsigncode failed"; }
osslsigncode verify -CAfile "$work/cert.pem" -in "$kit/サンプル-署名.exe" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; fail "the signature does not verify"; }
echo "=== orvpack.exe check (signed)"
wine_in_kit "$kit/orvpack.exe" check 'サンプル-署名.exe' || fail "orvpack.exe check found errors"
grep -q '^signature: Authenticode' "$work/out" || fail "a signed package is not called signed"
if grep -q '^warning' "$work/out"; then fail "orvpack.exe check warns about a signed package"; fi
install_and_remove "$kit/サンプル-署名.exe"

echo "kit-test: the kit alone built, checked, signed, installed and removed the sample ($arch)"
