#!/bin/bash
# Makes a fresh Wine prefix the way every prefix of this project is made: the
# tests', the screenshots', the benchmarks' and the main job's.
#
#   wine-prefix.sh LOADER
#
# Runs inside an X session (xvfb-run) with WINEPREFIX and WINEARCH set; LOADER
# is the Wine that runs programs in it (`wine` for plain 32-bit Wine, the
# wine64 loader for 64-bit Wine and for 32-bit Wine emulated by qemu-i386,
# with WINELOADER naming it; see wine-arch.sh). Wine's own output while it makes the prefix goes to
# $WINEPREFIX/wineboot.log, not to the caller's.
#
# What the prefix gets besides Wine's defaults:
#   - Unmanaged windows: there is no window manager on the virtual screen,
#     and Wine waits up to two seconds for one whenever a managed window is
#     hidden or destroyed.
#   - Replacements for the Japanese faces the dialog templates and the
#     system's message font ask for ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", and
#     their Latin names): the IPA Gothic fonts (Debian's fonts-ipafont-gothic),
#     whose widths are close to theirs. Without them Wine falls back to a
#     wider face and the dialogs cut their texts.
#   - The Marlett font, which draws the caption buttons' glyphs (without it
#     every close box shows an "r"): Wine's own, from Debian's fonts-wine,
#     copied into the prefix's Fonts folder. Debian's Wine 8 loads no font
#     from its own data folder (/usr/share/wine/fonts), only the prefix's
#     Fonts folder and the system's fonts.
set -eu
loader=${1:?usage: wine-prefix.sh LOADER}
: "${WINEPREFIX:?WINEPREFIX must be set}"

mkdir -p "$(dirname "$WINEPREFIX")"
log=$(mktemp "${TMPDIR:-/tmp}/wineboot.XXXXXX")
# A 64-bit prefix made without 32-bit Wine misses syswow64's programs;
# wineboot says so once (into the log) and the prefix still works for 64-bit
# programs. With emulated 32-bit Wine, syswow64 fills.
"$loader" wineboot --init >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 1; }

marlett=/usr/share/wine/fonts/marlett.ttf
if [ ! -f "$marlett" ]; then
  echo "wine-prefix.sh: $marlett is missing (Debian package fonts-wine; scripts/setup.sh installs it)" >&2
  exit 1
fi
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"

# The settings as a registry file (UTF-16 with its byte-order mark, which
# regedit reads whatever the code page), imported in one go.
reg_file=$WINEPREFIX/drive_c/orvela-prefix.reg
{
  printf '\xff\xfe'
  sed 's/$/\r/' <<'REG' | iconv -f UTF-8 -t UTF-16LE
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS PGothic"="IPAPGothic"
"MS Gothic"="IPAGothic"
"MS UI Gothic"="IPAPGothic"
REG
} >"$reg_file"
"$loader" regedit /S 'C:\orvela-prefix.reg' >>"$log" 2>&1
rm -f "$reg_file"
# The prefix's registry files are complete once the server has ended.
wineserver --wait
mv "$log" "$WINEPREFIX/wineboot.log"

# Nothing of it is worth a run that goes on as if it were set up.
if ! grep -q 'IPAPGothic' "$WINEPREFIX/user.reg"; then
  echo "wine-prefix.sh: the font replacements did not reach $WINEPREFIX/user.reg" >&2
  exit 1
fi
