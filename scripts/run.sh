#!/usr/bin/env bash
# The main job, from a fresh Debian 12 machine: installs what is missing,
# builds the native tools and the Windows programs, then packages the sample
# character in examples/sample with orvpack, checks and lists the package and
# extracts it the way the installer's extraction run does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
for preset in release win32; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

orvpack=build/release/tools/orvpack
out=build/sample
rm -rf "$out" && mkdir -p "$out/pre"

# The package's stub is the installer program and its uninstaller is carried
# as dropfig.ex_. Where those programs are not built, the Windows build of
# orvpack stands in for both, so the package still has the real layout.
stub=build/win32/installer/install.exe
uninstaller=build/win32/uninstaller/dropfig.exe
[ -f "$stub" ] || { stub=build/win32/tools/orvpack.exe; echo "(stand-in stub: $stub)"; }
[ -f "$uninstaller" ] || { uninstaller=build/win32/tools/orvpack.exe; echo "(stand-in uninstaller: $uninstaller)"; }
cp "$uninstaller" "$out/pre/dropfig.ex_"
cp examples/sample/pre/* "$out/pre/"

echo "=== orvpack build"
"$orvpack" build --stub "$stub" --files examples/sample/files --setup examples/sample/setup.ini \
  --pre "$out/pre/dropfig.ex_" --pre "$out/pre/license.txt" --pre "$out/pre/readme.txt" \
  -o "$out/sample-install.exe"
echo "=== orvpack check"
"$orvpack" check "$out/sample-install.exe"
echo "=== orvpack list"
"$orvpack" list "$out/sample-install.exe"
echo "=== orvpack extract"
"$orvpack" extract "$out/sample-install.exe" "$out/installed"
find "$out/installed" | sort
echo "=== done: $out/sample-install.exe"
