#include "platform/posix/lower_ansi.h"

#include <cstdint>

namespace platform::posix {
namespace {

/// A run of double-byte capitals and where their small forms lie.
struct CaseRange {
  uint16_t first, last;
  uint16_t lower_of_first;
};

// Each small form is the code a round trip through Unicode gives back
// (WideCharToMultiByte picks the NEC and IBM rows as shown).
constexpr CaseRange kCaseRanges[] = {
    {0x8260, 0x8279, 0x8281},  // Ａ-Ｚ -> ａ-ｚ
    {0x839F, 0x83B6, 0x83BF},  // Α-Ω -> α-ω
    {0x8440, 0x844E, 0x8470},  // А-Н -> а-н
    {0x844F, 0x8460, 0x8480},  // О-Я -> о-я (the small forms skip 0x847F)
    {0x8754, 0x875D, 0xFA40},  // Ⅰ-Ⅹ (NEC row 13) -> ⅰ-ⅹ
    {0xFA4A, 0xFA53, 0xFA40},  // Ⅰ-Ⅹ (IBM extension) -> ⅰ-ⅹ
};

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

uint16_t LowerDoubleByte(uint16_t code) {
  for (const CaseRange& range : kCaseRanges)
    if (code >= range.first && code <= range.last)
      return static_cast<uint16_t>(range.lower_of_first + (code - range.first));
  return code;
}

}  // namespace

std::string LowerCp932(std::string_view text) {
  std::string result(text);
  for (size_t i = 0; i < result.size(); ++i) {
    auto b = static_cast<unsigned char>(result[i]);
    if (IsLeadByte(b)) {
      // A lead byte in the last position has no partner and stays as it is.
      if (i + 1 == result.size()) break;
      uint16_t code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(result[i + 1]));
      uint16_t lower = LowerDoubleByte(code);
      result[i] = static_cast<char>(lower >> 8);
      result[i + 1] = static_cast<char>(lower & 0xFF);
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      result[i] = static_cast<char>(b - 'A' + 'a');
    }
  }
  return result;
}

}  // namespace platform::posix
