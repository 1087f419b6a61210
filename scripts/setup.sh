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

# 32-bit Wine where the kernel runs no 32-bit code. Some machines boot a
# kernel without 32-bit emulation: every 32-bit Linux program fails there
# with "Exec format error", 32-bit Wine's loader included. There the loader
# runs under the user-mode emulator qemu-i386 instead: the loader is moved
# aside with dpkg-divert (so a Wine upgrade puts the new one there too) and a
# script in its place starts it through the emulator. The loader must stay in
# its folder, since it finds its libraries from its own path. Whether the
# kernel runs 32-bit code is found out by running the loader, never by
# reading the kernel's configuration; where it does, nothing of this is
# installed (and a form left from before is taken away again).
#
# The emulator is the static qemu-i386 of Debian 13's qemu-user (Debian 12's
# own 7.2 hangs under 32-bit Wine). It is fetched from the Debian archive this
# machine already uses, through apt with a private configuration of its own:
# the machine's sources are not touched, only the one binary is kept.
wine32=/usr/lib/wine/wine
wine32_elf=/usr/lib/wine/wine.i386-elf
emulator_dir=/usr/local/lib/orvela
qemu=$emulator_dir/qemu-i386
emulator_suite=trixie

is_elf() { [ "$(head -c 4 "$1" 2>/dev/null)" = $'\177ELF' ]; }

# The script in the loader's place. `--version` and `--help` are answered by
# the loader before it looks at WINELOADERNOEXEC; every other start skips the
# loader's own re-execution through the 32-bit preloader, which the kernel
# would refuse. Wine takes the loader it starts a program's children with
# from the name it was started by: the emulator hands it this script's name
# (qemu-i386 -0), so a 32-bit program starts its 32-bit children through this
# script and its 64-bit ones through wine64 beside it.
wrapper_text() {
  cat <<EOF
#!/bin/sh
# 32-bit Wine's loader, run by the user-mode emulator qemu-i386: this
# machine's kernel runs no 32-bit code. Written by the Orvela project's
# scripts/setup.sh, which checks and rewrites it; the real loader is
# $wine32_elf (dpkg-divert --list $wine32).
case \${1-} in
  --version|--help) exec $qemu -0 $wine32 $wine32_elf "\$@" ;;
esac
WINELOADERNOEXEC=1 exec $qemu -0 $wine32 $wine32_elf "\$@"
EOF
}
wrapper_marker="Written by the Orvela project's"

# The URIs line of this machine's Debian archive entry (not the security
# archive), from its deb822 sources or its one-line list.
debian_archive_uris() {
  local f line
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    line=$(awk '
      function flush() {
        if (deb && keyring && !security && uris != "" && !done) { print uris; done = 1 }
        deb = keyring = security = 0; uris = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { n = split($0, t, /[ \t]+/); for (i = 2; i <= n; i++) if (t[i] == "deb") deb = 1 }
      /^Signed-By:.*debian-archive-keyring/ { keyring = 1 }
      /^Suites:.*-security/ { security = 1 }
      /^URIs:/ { uris = $0 }
      END { flush() }' "$f")
    if [ -n "$line" ]; then echo "$line"; return; fi
  done
  if [ -f /etc/apt/sources.list ]; then
    line=$(awk '$1 == "deb" {
                  i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                  if ($(i + 1) !~ /-security$/ && $i ~ /debian\/?$/) { print "URIs: " $i; exit } }' \
           /etc/apt/sources.list)
    if [ -n "$line" ]; then echo "$line"; return; fi
  fi
  return 1
}

# Fetches qemu-user from the Debian archive's next release into a temporary
# folder and installs its static qemu-i386 as $qemu.
fetch_emulator() {
  local uris tmp deb version apt_opts
  uris=$(debian_archive_uris) || {
    echo "setup.sh: no Debian archive entry in this machine's apt sources to fetch qemu-user from" >&2
    return 1
  }
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvela-qemu.XXXXXX")
  chmod 755 "$tmp"
  mkdir -p "$tmp/sources" "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/deb"
  # apt downloads as its own user where it can write
  chown _apt "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/deb" 2>/dev/null || true
  printf 'Types: deb\n%s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$uris" "$emulator_suite" /usr/share/keyrings/debian-archive-keyring.gpg >"$tmp/sources/emulator.sources"
  apt_opts=(-q -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$tmp/sources"
            -o "Dir::State::Lists=$tmp/lists" -o "Dir::Cache=$tmp/cache"
            -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
            -o "APT::Architectures=$(dpkg --print-architecture)" -o Acquire::Languages=none)
  echo "setup.sh: fetching qemu-user ($emulator_suite) for 32-bit Wine"
  if ! apt-get "${apt_opts[@]}" update >"$tmp/apt.log" 2>&1 ||
     ! (cd "$tmp/deb" && apt-get "${apt_opts[@]}" download qemu-user) >>"$tmp/apt.log" 2>&1; then
    cat "$tmp/apt.log" >&2
    rm -rf "$tmp"
    echo "setup.sh: could not fetch qemu-user from $emulator_suite" >&2
    return 1
  fi
  deb=$(ls "$tmp"/deb/qemu-user_*.deb)
  version=$(dpkg-deb -f "$deb" Version)
  dpkg -x "$deb" "$tmp/x"
  if ! "$tmp/x/usr/bin/qemu-i386" --version >/dev/null 2>&1; then
    rm -rf "$tmp"
    echo "setup.sh: qemu-i386 of qemu-user $version does not run here" >&2
    return 1
  fi
  mkdir -p "$emulator_dir"
  install -m 755 "$tmp/x/usr/bin/qemu-i386" "$qemu.new"
  mv "$qemu.new" "$qemu"
  printf 'qemu-i386 from Debian %s qemu-user %s (%s)\n' "$emulator_suite" "$version" "$(basename "$deb")" \
    >"$emulator_dir/README"
  rm -rf "$tmp"
}

diverted() { [ "$(dpkg-divert --listpackage "$wine32")" = LOCAL ]; }
ours() { [ -f "$wine32" ] && grep -qs "$wrapper_marker" "$wine32"; }

if [ "$(dpkg-divert --truename "$wine32")" = "$wine32_elf" ]; then real_loader=$wine32_elf; else real_loader=$wine32; fi
if is_elf "$real_loader" && "$real_loader" --version >/dev/null 2>&1; then
  # The kernel runs 32-bit code: plain 32-bit Wine. An emulated form left
  # from before (a disk moved to another kernel) is taken away.
  if diverted && [ "$real_loader" = "$wine32_elf" ]; then
    ours && rm -f "$wine32"
    dpkg-divert --quiet --local --rename --remove "$wine32"
    rm -rf "$emulator_dir"
    echo "setup.sh: this kernel runs 32-bit programs: 32-bit Wine's loader is plain again"
  fi
else
  # The loader moved aside (or its file brought back by reinstalling Wine).
  if ! diverted; then
    if is_elf "$wine32"; then
      dpkg-divert --quiet --local --rename --divert "$wine32_elf" --add "$wine32"
    else
      dpkg-divert --quiet --local --divert "$wine32_elf" --add "$wine32"
    fi
  fi
  if ! is_elf "$wine32_elf"; then
    apt-get install -y -q --no-install-recommends --reinstall wine32:i386
  fi
  # The emulator, fetched again when it is missing or does not run.
  if ! "$qemu" --version >/dev/null 2>&1; then
    fetch_emulator
  fi
  # The script in the loader's place, rewritten when it differs.
  if [ "$(cat "$wine32" 2>/dev/null)" != "$(wrapper_text)" ]; then
    wrapper_text >"$wine32.new"
    chmod 755 "$wine32.new"
    mv "$wine32.new" "$wine32"
  fi
  if ! out=$("$wine32" --version 2>&1 </dev/null); then
    echo "setup.sh: 32-bit Wine does not start under $qemu: $out" >&2
    exit 1
  fi
  echo "setup.sh: this kernel runs no 32-bit programs: 32-bit Wine ($out) runs under $qemu ($(cut -d' ' -f5-6 "$emulator_dir/README"))"
fi

echo "setup.sh: all build and test dependencies are in place"
