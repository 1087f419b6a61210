#include "platform/posix/lower_ansi.h"

#include <gtest/gtest.h>

namespace platform::posix {
namespace {

struct LowerCase {
  std::string text, lower;
};

TEST(LowerCp932Test, LowersWhatCharLowerBuffALowers) {
  const LowerCase cases[] = {
      {"", ""},
      {"ABC xyz @[`{ 09", "abc xyz @[`{ 09"},
      {"\x82\x60\x82\x79", "\x82\x81\x82\x9a"},  // ＡＺ -> ａｚ
      {"\x83\x9f\x83\xb6", "\x83\xbf\x83\xd6"},  // ΑΩ -> αω
      // Cyrillic: the small forms skip 0x847F, so Н and О move differently.
      {"\x84\x40\x84\x4e\x84\x4f\x84\x60", "\x84\x70\x84\x7e\x84\x80\x84\x91"},  // АНОЯ
      {"\x87\x54\x87\x5d", "\xfa\x40\xfa\x49"},  // ⅠⅩ (NEC) -> ⅰⅹ
      {"\xfa\x4a\xfa\x53", "\xfa\x40\xfa\x49"},  // ⅠⅩ (IBM) -> ⅰⅹ
      // Second bytes that look like capitals belong to their character.
      {"\x83\x41\x83\x5a", "\x83\x41\x83\x5a"},  // アズ
      {"\x95\x5c" "A", "\x95\x5c" "a"},             // 表A
      // Already small, or without a small form: unchanged.
      {"\x82\x81\xfa\x40\x81\xf0", "\x82\x81\xfa\x40\x81\xf0"},  // ａⅰÅ
      {"\xb1\xdd", "\xb1\xdd"},                                  // half-width kana
      {"A\x82", "a\x82"},                                        // a lone lead byte at the end
  };
  for (const LowerCase& c : cases) {
    EXPECT_EQ(LowerCp932(c.text), c.lower) << c.text;
    EXPECT_EQ(LowerCp932(c.text).size(), c.text.size());
  }
}

}  // namespace
}  // namespace platform::posix
