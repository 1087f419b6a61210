#include "platform/posix/codec.h"

#include <gtest/gtest.h>

#include "platform/posix/system.h"

namespace platform::posix {
namespace {

struct RoundTrip {
  std::string ansi;
  std::u16string wide;
};

TEST(CodecTest, CodePage932AndUtf16RoundTrip) {
  const RoundTrip cases[] = {
      {"", u""},
      {"plain ASCII \\ ~", u"plain ASCII \\ ~"},
      {"\x95\x5c", u"\u8868"},                                 // 表, second byte 0x5C
      {"\x83\x5c\x83\x74\x83\x67", u"\u30bd\u30d5\u30c8"},     // ソフト
      {"\xb1\xb2\xb3", u"\uff71\uff72\uff73"},                  // half-width ｱｲｳ
      {"\x87\x54\xfa\x40", u"\u2160\u2170"},                    // Ⅰⅰ
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},   // NULs are kept
  };
  PosixSystem system;
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(system.AnsiToWide(c.ansi), c.wide);
    EXPECT_EQ(system.WideToAnsi(c.wide), c.ansi);
    EXPECT_EQ(AnsiToUtf16(c.ansi), c.wide);
    EXPECT_EQ(Utf16ToAnsi(c.wide), c.ansi);
  }
}

TEST(CodecTest, LenientFormsReplaceWhatHasNoCharacter) {
  PosixSystem system;
  // An unassigned double-byte code is one character; a lone lead byte too.
  EXPECT_EQ(system.AnsiToWide("a\x85\x40z"), u"a\u30fbz");
  EXPECT_EQ(system.AnsiToWide("a\x95"), u"a\u30fb");
  EXPECT_EQ(AnsiToUtf16("a\x85\x40z"), std::nullopt);
  // A character without a code: each UTF-16 unit becomes '?'.
  EXPECT_EQ(system.WideToAnsi(u"x\u00e9y"), "x?y");
  EXPECT_EQ(system.WideToAnsi(u"\U0001F600!"), "?" "?!");
  EXPECT_EQ(Utf16ToAnsi(u"x\u00e9y"), std::nullopt);
  EXPECT_EQ(AnsiToUtf8Lenient("ok\x85\x40"), "ok\xef\xbf\xbd");
}

TEST(CodecTest, Utf8ConversionsAreStrict) {
  EXPECT_EQ(AnsiToUtf8("\x95\x5c"), "\xe8\xa1\xa8");
  EXPECT_EQ(Utf8ToAnsi("\xe8\xa1\xa8"), "\x95\x5c");
  EXPECT_EQ(Utf8ToAnsi("\xc3\xa9"), std::nullopt);  // é has no code
  EXPECT_EQ(Utf8ToUtf16("\xe8\xa1\xa8"), u"\u8868");
  EXPECT_EQ(Utf8ToUtf16("\xff"), std::nullopt);
}

}  // namespace
}  // namespace platform::posix
