#!/bin/bash
# Pictures of install.exe's windows for the README: the confirmation, the
# licence, the install folder, the progress and the final message, taken on
# a Wine virtual desktop (which draws window frames and captions) inside a
# virtual X screen, and written to docs/install-<name>.png.
#
#   bash scripts/screenshots.sh [win32|win64]
#
# The Windows test program drives the installer (InstallScreenshots in
# installer/win32/screenshots_wintest.cc) and asks for each picture through
# a request file; this script answers with ImageMagick's `import`. Default
# preset: win32, the shipped programs (under 32-bit Wine, plain or emulated
# by qemu-i386 where the kernel runs no 32-bit code).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-arch.sh"

preset=${1:-win32}
case $preset in
  win32|win64) ;;
  *) echo "usage: $0 [win32|win64]" >&2; exit 2 ;;
esac
if ! how=$(wine_how "$preset" 2>&1); then
  echo "screenshots.sh: this machine cannot run $preset programs: $how" >&2
  exit 1
fi
echo "screenshots.sh: $preset under $(wine_describe "$preset" "$how")"
wine_use "$preset" "$how"
loader=$wine_loader
command -v import >/dev/null || { echo "screenshots.sh: ImageMagick's import is missing (scripts/setup.sh installs it)" >&2; exit 1; }

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j2 --target orvela_wintests

build=$root/build/$preset
work=$(mktemp -d "${TMPDIR:-/tmp}/orvela-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/requests" "$root/docs"

export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export WINEPREFIX=$work/prefix
export ORVELA_ROOT=$root ORVELA_SHOTS_DIR=$work/requests ORVELA_DOCS=$root/docs ORVELA_LOADER=$loader
export ORVELA_TESTS_EXE=$build/wintests/orvela_wintests.exe

# Inside the X session: a fresh prefix, the program on a virtual desktop of
# the screen's size, and a loop that answers each request with a picture.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  "$ORVELA_ROOT/scripts/wine-prefix.sh" "$ORVELA_LOADER" || exit 1
  "$ORVELA_LOADER" explorer /desktop=shots,1024x768 "$ORVELA_TESTS_EXE" \
      --gtest_filter=InstallScreenshots.* >"$ORVELA_SHOTS_DIR/../run.log" 2>&1 &
  runner=$!
  log=$ORVELA_SHOTS_DIR/../run.log
  # The desktop may outlive the program: the run ends with its last line.
  while kill -0 $runner 2>/dev/null && ! grep -q "tests\? from .* ran\." "$log"; do
    for request in "$ORVELA_SHOTS_DIR"/*.request; do
      [ -e "$request" ] || continue
      name=$(basename "$request" .request)
      rm -f "$request"
      # The whole screen, cut down to the windows on it.
      import -window root "$ORVELA_SHOTS_DIR/$name.png"
      convert "$ORVELA_SHOTS_DIR/$name.png" -trim +repage "$ORVELA_DOCS/install-$name.png"
      : >"$ORVELA_SHOTS_DIR/$name.done"
    done
    sleep 0.1
  done
  wineserver --kill 2>/dev/null
  wait $runner
  grep -q "^\[  PASSED  \] 1 test" "$log"
' || { cat "$work/run.log" >&2; echo "screenshots.sh: the walk through the windows failed" >&2; exit 1; }
grep -E "^\[  (PASSED|FAILED|SKIPPED) " "$work/run.log" || true
ls -l "$root"/docs/install-*.png
