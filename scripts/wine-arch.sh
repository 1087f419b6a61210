# Which Wine runs the programs of one architecture on this machine, and how
# it is started. Sourced by the scripts that start Wine (wine-run.sh,
# test.sh, run.sh, screenshots.sh); it defines functions only.
#
# An x86-64 program runs under 64-bit Wine (/usr/lib/wine/wine64,
# WINEARCH=win64). A 32-bit (i386) program runs under 32-bit Wine in one of
# two forms, found out by starting 32-bit Wine's loader, never by reading the
# kernel's configuration:
#   plain     the kernel runs 32-bit code: `wine`, WINEARCH=win32, a 32-bit
#             prefix;
#   emulated  the kernel runs no 32-bit code ("Exec format error") and
#             scripts/setup.sh put a script in the loader's place that runs it
#             under the user-mode emulator qemu-i386: everything is started
#             through the 64-bit loader (WINELOADER=/usr/lib/wine/wine64,
#             WINEARCH=win64), which starts the 32-bit loader for each 32-bit
#             program, in a 64-bit prefix whose syswow64 folder holds 32-bit
#             Windows.
# A prefix is made for the programs of one architecture: its kind (the
# WINEARCH Wine records in system.reg) is win32 for 32-bit programs under
# plain Wine and win64 otherwise.

wine32_loader=/usr/lib/wine/wine
wine64_loader=/usr/lib/wine/wine64

# wine_how ARCH: prints how this machine runs Wine for ARCH (win32 or win64):
# "plain" or "emulated"; or fails, with the reason on standard error.
wine_how() {
  local loader=$wine32_loader out
  [ "$1" = win64 ] && loader=$wine64_loader
  if [ ! -x "$loader" ]; then
    echo "$loader is not installed" >&2
    return 1
  fi
  if ! out=$(LC_ALL=C "$loader" --version 2>&1 </dev/null); then
    echo "$loader does not run here: ${out##*: }" >&2
    return 1
  fi
  if [ "$1" = win64 ] || [ "$(head -c 4 "$loader")" = $'\177ELF' ]; then
    echo plain
    return
  fi
  # The loader's place holds the emulator's script (scripts/setup.sh);
  # every program then starts through the 64-bit loader.
  if ! grep -qs qemu-i386 "$loader"; then
    echo "$loader is neither 32-bit Wine's loader nor the script that emulates it" >&2
    return 1
  fi
  if ! out=$(LC_ALL=C "$wine64_loader" --version 2>&1 </dev/null); then
    echo "emulated 32-bit Wine starts through $wine64_loader, which does not run here: ${out##*: }" >&2
    return 1
  fi
  echo emulated
}

# wine_describe ARCH HOW: one line for the user.
wine_describe() {
  case $1/$2 in
    win32/plain) echo "32-bit Wine" ;;
    win32/emulated) echo "32-bit Wine emulated by qemu-i386 (this kernel runs no 32-bit code)" ;;
    *) echo "64-bit Wine" ;;
  esac
}

# wine_use ARCH HOW: exports WINEARCH and (where needed) WINELOADER for
# programs of ARCH, and sets wine_loader to the program that starts them.
wine_use() {
  case $1/$2 in
    win32/plain)
      export WINEARCH=win32
      unset WINELOADER
      wine_loader=wine ;;
    *)
      # The `wine` wrapper would pick 32-bit Wine whenever it is installed,
      # even where it cannot run; 64-bit Wine is started directly, and starts
      # itself (or the 32-bit loader) for any program the program starts.
      export WINEARCH=win64 WINELOADER=$wine64_loader
      wine_loader=$wine64_loader ;;
  esac
}

# wine_prefix_kind ARCH HOW: the WINEARCH of a prefix for ARCH's programs.
wine_prefix_kind() {
  if [ "$1/$2" = win32/plain ]; then echo win32; else echo win64; fi
}
