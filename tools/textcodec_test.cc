#include "tools/textcodec.h"

#include <gtest/gtest.h>

namespace orvpack {
namespace {

// 表情 in code page 932: the second byte of 表 is a backslash.
constexpr char kHyoujouSjis[] = "\x95\x5c\x8f\xee";
constexpr char kHyoujouUtf8[] = "\xe8\xa1\xa8\xe6\x83\x85";

TEST(TextCodec, Utf8RoundTripsThroughUtf16) {
  const std::string texts[] = {"", "plain", kHyoujouUtf8, "\xf0\x9f\x98\x80 emoji", "\xc3\xa9"};
  for (const std::string& text : texts) {
    std::optional<std::u16string> wide = Utf8ToUtf16(text);
    ASSERT_TRUE(wide) << text;
    EXPECT_EQ(Utf16ToUtf8(*wide), text);
  }
  EXPECT_EQ(Utf8ToUtf16("\xf0\x9f\x98\x80")->size(), 2u);  // a surrogate pair
}

TEST(TextCodec, MalformedUtf8IsRefused) {
  const char* bad[] = {
      "\x80",              // a continuation byte alone
      "\xc3",              // cut short
      "\xe8\xa1",          // cut short
      "\xc0\xaf",          // overlong '/'
      "\xe0\x80\xaf",      // overlong '/'
      "\xed\xa0\x80",      // a surrogate written in UTF-8
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "\x95\x5c",          // Shift-JIS, not UTF-8
  };
  for (const char* text : bad) EXPECT_FALSE(Utf8ToUtf16(text)) << testing::PrintToString(text);
}

TEST(TextCodec, Utf8ToSjisConvertsOrRefuses) {
  EXPECT_EQ(Utf8ToSjis(kHyoujouUtf8), kHyoujouSjis);
  EXPECT_EQ(Utf8ToSjis("a?b"), "a?b");  // a real question mark survives
  EXPECT_FALSE(Utf8ToSjis("\xf0\x9f\x98\x80"));  // an emoji has no code page 932 code
  EXPECT_FALSE(Utf8ToSjis("\xc3\xa9"));          // nor has é
  EXPECT_FALSE(Utf8ToSjis("\x95\x5c"));          // not UTF-8 at all
  EXPECT_EQ(SjisToUtf8(kHyoujouSjis), kHyoujouUtf8);
}

TEST(TextCodec, EncodingGuesses) {
  struct Case {
    const char* text;
    bool utf8;
    bool sjis;
  } cases[] = {
      {"plain ascii", false, true},
      {kHyoujouUtf8, true, false},
      {kHyoujouSjis, false, true},
      {"\x82\xa0", false, true},  // あ
      {"\x82", false, false},     // a lead byte at the end
      {"\x82\x20", false, false}, // a lead byte before a blank
      // UTF-8 that happens to be well-formed Shift-JIS too (E3 82 is a
      // double-byte character, B5 a half-width one): UTF-8 is the likelier.
      {"AppName=\xe3\x82\xb5\r\n", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeUtf8(c.text), c.utf8) << testing::PrintToString(c.text);
    EXPECT_EQ(IsWellFormedSjis(c.text), c.sjis) << testing::PrintToString(c.text);
  }
}

TEST(TextCodec, ArgumentsInUtf8AreConvertedOthersKept) {
  EXPECT_EQ(ArgumentToCore("pkg/a.exe"), "pkg/a.exe");
  EXPECT_EQ(ArgumentToCore(std::string("files/") + kHyoujouUtf8),
            std::string("files/") + kHyoujouSjis);
  EXPECT_EQ(ArgumentToCore(kHyoujouSjis), kHyoujouSjis);  // already code page 932
  EXPECT_FALSE(ArgumentToCore("\xf0\x9f\x98\x80.txt"));
}

}  // namespace
}  // namespace orvpack
