/*
 * Converts text between UTF-8, UTF-16 and code page 932, and guesses which encoding a text uses.
 * UTF-8 is always decoded strictly. Code page 932 goes through the platform's conversion by way of
 * UTF-16, with a round trip that catches characters it cannot encode. ArgumentToCore converts a
 * valid UTF-8 argument and passes any other bytes through unchanged.
 */
#include "tools/textcodec.h"

#include "czarchive/cp932.h"
#include "myutils/MyUtils.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace orvpack {
namespace {

// 0x7F falls between the two ranges and is not a trail byte.
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

using platform::AppendUtf8;

/// Texts from the command line and packages: well-formed UTF-8 only.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i) {
  return platform::DecodeUtf8(text, i, platform::Utf8Check::kStrict);
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string wide;
  size_t i = 0;
  while (i < utf8.size()) {
    std::optional<char32_t> c = DecodeUtf8(utf8, i);
    if (!c) return std::nullopt;
    // Above the BMP, the value less 0x10000 is split into two 10-bit halves: U+1F600 gives 0xF600,
    // so D83D then DE00.
    if (*c >= 0x10000) {
      wide.push_back(static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(*c));
    }
  }
  return wide;
}

std::string Utf16ToUtf8(std::u16string_view wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    // Only a high surrogate followed by a low one combines; any other surrogate becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  std::optional<std::u16string> wide = Utf8ToUtf16(utf8);
  if (!wide) return std::nullopt;
  platform::System& system = *platform::Current().system;
  std::string sjis = system.WideToAnsi(*wide);
  // The platform's conversion puts '?' for a character without a code; only
  // a round trip tells that apart from a real question mark.
  if (system.AnsiToWide(sjis) != *wide) return std::nullopt;
  return sjis;
}

std::string SjisToUtf8(std::string_view sjis) {
  return Utf16ToUtf8(platform::Current().system->AnsiToWide(sjis));
}

bool IsWellFormedSjis(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(text[i]))) continue;
    if (i + 1 >= text.size() || !IsTrailByte(static_cast<unsigned char>(text[i + 1])))
      return false;
    // Skipping the trail byte keeps it from being read as a new lead byte, since the two ranges
    // overlap.
    ++i;
  }
  return true;
}

bool LooksLikeUtf8(std::string_view text) {
  bool beyond_ascii = false;
  size_t i = 0;
  while (i < text.size()) {
    std::optional<char32_t> c = DecodeUtf8(text, i);
    if (!c) return false;
    beyond_ascii |= *c >= 0x80;
  }
  // Pure ASCII returns false, since it reads the same in both encodings.
  return beyond_ascii;
}

std::optional<std::string> ArgumentToCore(std::string_view argument) {
  // ASCII counts as valid UTF-8 here and goes through Utf8ToSjis, which keeps it unchanged.
  if (!Utf8ToUtf16(argument)) return std::string(argument);
  return Utf8ToSjis(argument);
}

}  // namespace orvpack
