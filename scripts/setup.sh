#!/usr/bin/env bash
# Installs everything the builds and tests need on a Debian 12 machine.
# Run as root (or through sudo). Idempotent: when everything is in place it
# changes nothing and only checks.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then exec sudo -E bash "$0" "$@"; fi
  echo "setup.sh: must run as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

packages=(
  # native build and tests
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libminizip-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # Windows cross build
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  # fetching the minizip source package
  dpkg-dev
  # running the Windows programs
  wine wine32:i386 wine64 xvfb xauth locales
  # the fonts every Wine prefix gets (scripts/wine-prefix.sh): Japanese faces
  # with widths close to those the dialogs ask for, and Wine's own fonts,
  # among them Marlett, which draws the caption buttons
  fonts-ipafont-gothic fonts-wine
  # signing a package in the kit's test (a throwaway certificate)
  osslsigncode openssl
  # screenshots of the installer's windows (scripts/screenshots.sh)
  imagemagick
  # benchmark peers and measuring
  unzip zip libarchive-tools p7zip-full time
)

changed=0

# 32-bit Wine lives in the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  changed=1
fi

# `apt-get source` needs a source entry beside each binary entry.
src_list=/etc/apt/sources.list.d/orvela-sources.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
   && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  : > "$src_list.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    # copy each binary stanza of the Debian archive as a source stanza
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ && /Signed-By:[^\n]*debian-archive-keyring/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >> "$src_list.tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/orvela-sources.list || true
    [ -s /etc/apt/sources.list.d/orvela-sources.list ] || rm -f /etc/apt/sources.list.d/orvela-sources.list
  fi
  if [ -s "$src_list.tmp" ]; then mv "$src_list.tmp" "$src_list"; else rm -f "$src_list.tmp"; fi
  changed=1
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}; arch=${p#*:}; [ "$arch" = "$p" ] && arch=
  if [ -n "$arch" ]; then q="$name:$arch"; else q="$name"; fi
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$changed" -eq 1 ] || [ "${#missing[@]}" -gt 0 ] || ! apt-cache showsrc minizip >/dev/null 2>&1 \
   || [ -z "$(apt-cache showsrc minizip 2>/dev/null)" ]; then
  apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes code page 932 from the locale; the locale must be generated.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi

echo "setup.sh: all build and test dependencies are in place"
