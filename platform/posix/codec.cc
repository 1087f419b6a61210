#include "platform/posix/codec.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace platform::posix {
namespace {

/// One iconv descriptor, opened once per thread and direction: iconv keeps
/// shift state in the descriptor, so it must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  /// Appends the conversion of `in` to `out` and returns how many input bytes
  /// were converted: all of them, or those before the first sequence that
  /// cannot be converted.
  size_t Convert(std::string_view in, std::string& out) {
    if (cd_ == kInvalid) return 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    while (src_left > 0) {
      char buffer[1024];
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t result = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, dst - buffer);
      if (result == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - src_left;
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

enum Direction { kAnsiToUtf8, kUtf8ToAnsi, kAnsiToUtf16, kUtf16ToAnsi, kUtf8ToUtf16, kCount };

Converter& For(Direction direction) {
  thread_local Converter converters[kCount] = {
      {"UTF-8", "CP932"},    {"CP932", "UTF-8"},    {"UTF-16LE", "CP932"},
      {"CP932", "UTF-16LE"}, {"UTF-16LE", "UTF-8"},
  };
  return converters[direction];
}

std::optional<std::string> Strict(Direction direction, std::string_view in) {
  std::string out;
  if (For(direction).Convert(in, out) != in.size()) return std::nullopt;
  return out;
}

/// Converts, replacing each unconvertible input unit with `replacement`
/// (already in the output encoding); `unit` tells how many bytes the unit at
/// the start of a text has.
template <typename UnitSize>
std::string Lenient(Direction direction, std::string_view in, UnitSize unit,
                    std::string_view replacement) {
  std::string out;
  while (!in.empty()) {
    size_t done = For(direction).Convert(in, out);
    if (done == in.size()) break;
    in.remove_prefix(done);
    out.append(replacement);
    in.remove_prefix(std::min(in.size(), unit(in)));
  }
  return out;
}

/// A lead byte and the byte after it form one character, even an unassigned
/// one; any other byte stands alone.
size_t AnsiUnit(std::string_view text) {
  auto b = static_cast<unsigned char>(text[0]);
  bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return lead && text.size() > 1 ? 2 : 1;
}

size_t Utf16Unit(std::string_view) { return 2; }

std::string_view AsBytes(std::u16string_view wide) {
  return {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)};
}

std::u16string FromBytes(const std::string& bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  return wide;
}

}  // namespace

std::optional<std::string> AnsiToUtf8(std::string_view ansi) { return Strict(kAnsiToUtf8, ansi); }

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  // Exact only: iconv maps some characters to the code of another (U+00A5
  // to 0x5C, the backslash; U+301C to the code of U+FF5E), so the result
  // must convert back to the same text.
  std::optional<std::string> ansi = Strict(kUtf8ToAnsi, utf8);
  if (!ansi || Strict(kAnsiToUtf8, *ansi) != utf8) return std::nullopt;
  return ansi;
}

std::optional<std::u16string> AnsiToUtf16(std::string_view ansi) {
  auto bytes = Strict(kAnsiToUtf16, ansi);
  if (!bytes) return std::nullopt;
  return FromBytes(*bytes);
}

std::optional<std::string> Utf16ToAnsi(std::u16string_view wide) {
  std::optional<std::string> ansi = Strict(kUtf16ToAnsi, AsBytes(wide));
  if (!ansi || AnsiToUtf16(*ansi) != std::u16string(wide)) return std::nullopt;
  return ansi;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  auto bytes = Strict(kUtf8ToUtf16, utf8);
  if (!bytes) return std::nullopt;
  return FromBytes(*bytes);
}

std::u16string AnsiToUtf16Lenient(std::string_view ansi) {
  // The native byte order is little-endian on every target of this backend.
  return FromBytes(Lenient(kAnsiToUtf16, ansi, AnsiUnit, std::string_view("\xFB\x30", 2)));
}

std::string Utf16ToAnsiLenient(std::u16string_view wide) {
  return Lenient(kUtf16ToAnsi, AsBytes(wide), Utf16Unit, "?");
}

std::string AnsiStandIn(std::string_view utf8) {
  std::string shown;
  if (std::optional<std::u16string> wide = Utf8ToUtf16(utf8)) {
    for (char16_t unit : *wide) shown += Utf16ToAnsi(std::u16string_view(&unit, 1)).value_or("?");
    return shown;
  }
  for (unsigned char c : utf8) shown += c < 0x80 ? static_cast<char>(c) : '?';
  return shown;
}

std::string AnsiToUtf8Lenient(std::string_view ansi) {
  return Lenient(kAnsiToUtf8, ansi, AnsiUnit, "\xEF\xBF\xBD");
}

}  // namespace platform::posix
