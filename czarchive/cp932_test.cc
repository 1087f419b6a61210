#include "czarchive/cp932.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/codec.h"

namespace czarchive {
namespace {

std::string Code(unsigned code) {
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  return bytes;
}

TEST(Cp932, DecodesEveryCodeAsThePosixBackendDoes) {
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    std::string bytes = Code(code);
    ASSERT_EQ(Cp932ToUtf16(bytes), platform::posix::AnsiToUtf16(bytes)) << std::hex << code;
  }
}

TEST(Cp932, EncodesEveryCharacterAsThePosixBackendDoesButNeverOntoAscii) {
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    std::u16string wide(1, static_cast<char16_t>(unit));
    std::optional<std::string> ours = Utf16ToCp932(wide);
    // The C library maps YEN SIGN to a backslash and OVERLINE to a tilde:
    // a character that turned into a path separator would change the path.
    if (unit == 0xA5 || unit == 0x203E) {
      EXPECT_FALSE(ours);
      continue;
    }
    // The backend's conversion of names is exact only; its lenient form
    // shows iconv's code for every character, '?' where there is none.
    const std::string iconv = platform::posix::Utf16ToAnsiLenient(wide);
    if (ours)
      ASSERT_EQ(*ours, iconv) << std::hex << unit;
    else
      ASSERT_EQ(iconv, "?") << std::hex << unit;
  }
}

TEST(Cp932, WindowsSpecifics) {
  struct Case {
    const char* utf8;
    const char* cp932;
  } cases[] = {
      {"\xe3\x80\x9c", "\x81\x60"},  // WAVE DASH as typed elsewhere: 0x8160
      {"\xef\xbd\x9e", "\x81\x60"},  // FULLWIDTH TILDE, Windows' own 0x8160
      {"\xe2\x88\x92", "\x81\x7c"},  // MINUS SIGN
      {"\xe2\x85\xa0", "\x87\x54"},  // Roman numeral one: NEC row 13, not 0xFA4A
      {"\xe2\x85\xb0", "\xfa\x40"},  // small Roman numeral one: IBM, not 0xEEEF
      {"\xe2\x88\xb5", "\x81\xe6"},  // BECAUSE: JIS X 0208, not 0x879A or 0xFA5B
      {"\xef\xbf\xa2", "\x81\xca"},  // FULLWIDTH NOT SIGN
      {"\xe7\xba\x8a", "\xfa\x5c"},  // 纊: IBM, not NEC-selected 0xED40
      {"\xee\x80\x80", "\xf0\x40"},  // the user-defined area
      {"\xef\xbd\xb1", "\xb1"},      // half-width katakana
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
  EXPECT_EQ(Cp932ToUtf16("\x81\x60"), u"\uff5e");
  EXPECT_EQ(Cp932ToUtf16("\xed\x40"), u"\u7e8a");  // decodes all the same
}

TEST(Cp932, Utf8WithoutACodeOrMalformedDoesNotConvert) {
  const char* refused[] = {
      "\xc3\xa9",          // é
      "\xf0\x9f\x98\x80",  // an emoji
      "\xc2\xa5",          // YEN SIGN
      "\x83\x65",          // Shift-JIS, not UTF-8
      "\xe3\x83",          // cut short
  };
  for (const char* text : refused) EXPECT_FALSE(Utf8ToCp932(text)) << text;
  EXPECT_EQ(Utf8ToCp932Lenient("caf\xc3\xa9\xff.txt"), "caf??.txt");
  // テスト.txt
  EXPECT_EQ(Utf8ToCp932("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt"),
            "\x83\x65\x83\x58\x83\x67.txt");
}

}  // namespace
}  // namespace czarchive
