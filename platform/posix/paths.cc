#include "platform/posix/paths.h"

#include <stdlib.h>

#include "platform/posix/codec.h"

namespace platform::posix {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void ReplaceAll(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

}  // namespace

std::string WinePrefix() {
  if (const char* prefix = getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + "/.wine";
}

std::optional<std::string> NativePath(std::string_view core) {
  std::optional<std::string> utf8 = AnsiToUtf8(core);
  if (!utf8) return std::nullopt;
  // In UTF-8 a 0x5C byte is always a backslash, never part of a character.
  std::string path = std::move(*utf8);
  ReplaceAll(path, '\\', '/');
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    // Wine names drives in lower case: dosdevices/c: -> ../drive_c.
    std::string drive = {AsciiLower(path[0]), ':'};
    return WinePrefix() + "/dosdevices/" + drive + path.substr(2);
  }
  return path;
}

std::optional<std::string> CorePath(std::string_view native) {
  std::optional<std::string> ansi = Utf8ToAnsi(native);
  if (!ansi) return std::nullopt;
  // Safe on the converted bytes: the second byte of a double-byte character
  // lies in 0x40..0xFC, so it is never 0x2F.
  ReplaceAll(*ansi, '/', '\\');
  return ansi;
}

}  // namespace platform::posix
