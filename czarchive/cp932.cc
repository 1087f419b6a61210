#include "czarchive/cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/utf8.h"

namespace czarchive {
namespace {

#include "czarchive/cp932/cp932_table.inc"

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

/// The row of kDoubleByte for a lead byte.
unsigned Row(unsigned lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }

/// The character of a code (one byte, or lead << 8 | trail); 0 for none.
char16_t Decode(unsigned code) {
  if (code < 0x80) return static_cast<char16_t>(code);
  if (code >= 0xA1 && code <= 0xDF) return static_cast<char16_t>(0xFF61 + (code - 0xA1));
  unsigned lead = code >> 8, trail = code & 0xFF;
  if (!IsLead(lead) || trail < 0x40 || trail > 0xFC) return 0;
  return kDoubleByte[Row(lead)][trail - 0x40];
}

/// The code of every UTF-16 unit (0 for none, and for U+0000 itself, which
/// the caller handles), made once from the decoding table.
class EncodeTable {
 public:
  EncodeTable() : codes_(new uint16_t[0x10000]()) {
    // Every character has one code that is not listed as decode-only.
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
      if (std::binary_search(std::begin(kDecodeOnly), std::end(kDecodeOnly), code)) continue;
      char16_t unit = Decode(code);
      if (unit != 0 && codes_[unit] == 0) codes_[unit] = static_cast<uint16_t>(code);
    }
    for (const OneWay& m : kEncodeOnly) codes_[m.unit] = m.code;
  }
  uint16_t operator[](char16_t unit) const { return codes_[unit]; }

 private:
  std::unique_ptr<uint16_t[]> codes_;
};

const EncodeTable& Codes() {
  static const EncodeTable table;
  return table;
}

/// Appends the code of a character; false when it has none.
bool AppendCode(std::string& out, char32_t c) {
  if (c == 0) {
    out.push_back('\0');
    return true;
  }
  if (c > 0xFFFF) return false;
  uint16_t code = Codes()[static_cast<char16_t>(c)];
  if (code == 0) return false;
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
  return true;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    std::optional<char32_t> c = platform::DecodeUtf8(utf8, i, platform::Utf8Check::kStrict);
    if (!c || !AppendCode(out, *c)) return std::nullopt;
  }
  return out;
}

std::string Utf8ToCp932Lenient(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    std::optional<char32_t> c = platform::DecodeUtf8(utf8, i, platform::Utf8Check::kStrict);
    if (!c) ++i;  // one '?' per byte that starts no character
    if (!c || !AppendCode(out, *c)) out.push_back('?');
  }
  return out;
}

std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932) {
  std::u16string out;
  for (size_t i = 0; i < cp932.size(); ++i) {
    unsigned b = static_cast<unsigned char>(cp932[i]);
    unsigned code = b;
    if (IsLead(b)) {
      if (i + 1 >= cp932.size()) return std::nullopt;
      code = b << 8 | static_cast<unsigned char>(cp932[++i]);
    }
    char16_t unit = Decode(code);
    if (unit == 0 && code != 0) return std::nullopt;
    out.push_back(unit);
  }
  return out;
}

std::optional<std::string> Utf16ToCp932(std::u16string_view wide) {
  std::string out;
  for (char16_t unit : wide) {
    // A surrogate (a character beyond the BMP) has no code.
    if ((unit >= 0xD800 && unit <= 0xDFFF) || !AppendCode(out, unit)) return std::nullopt;
  }
  return out;
}

}  // namespace czarchive
