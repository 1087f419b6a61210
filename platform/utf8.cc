/*
 * Converts between UTF-8 bytes and code points one character at a time. DecodeUtf8 takes the
 * sequence length from the lead byte using the check's own table, requires that many continuation
 * bytes, builds the value six bits at a time and, only under the strict check, rejects overlong
 * forms, surrogates and values past U+10FFFF. AppendUtf8 picks the shortest length for the value's
 * range.
 */
#include "platform/utf8.h"

namespace platform {

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i, Utf8Check check) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The continuation bytes the lead byte announces; 0: it is no lead byte.
  size_t extra = 0;
  // Strict leaves out 0xC0, 0xC1 and 0xF5 to 0xFF. Framing takes any byte from 0xC0 as a lead, so
  // 0xF8 to 0xFF count as four-byte leads.
  if (check == Utf8Check::kStrict)
    extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
  else
    extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // Needs extra bytes after i: for "\xe8\xa1" at i 0, the size 2 is not over 2, so it fails.
  if (extra == 0 || text.size() - i <= extra) return std::nullopt;
  // Keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For 0xC3 this is 3, and with 0xA9 it gives
  // (3 << 6) | 0x29 = 0xE9.
  char32_t c = b & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (t & 0x3F);
  }
  if (check == Utf8Check::kStrict) {
    // The smallest value each length may carry; a smaller one is overlong, such as E0 80 AF giving
    // 0x2F.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  }
  // i moves only on success.
  i += extra + 1;
  // Reached past U+10FFFF only under framing: F4 90 80 80 gives 0x110000 and becomes U+FFFD.
  return c <= 0x10FFFF ? c : 0xFFFD;
}

// Values are not checked: a surrogate gets its three-byte form, which strict decoding then
// refuses.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace platform
