// The one UTF-8 decoder under both checks, byte sequence by byte sequence.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

// A nullopt of the decoder's result type, so that it can stand in the table next to char32_t
// values.
constexpr std::optional<char32_t> kNone = std::nullopt;

// Each row gives the bytes and the result expected under each check; length matters only for rows
// where a character comes back.
TEST(Utf8Test, EachSequenceUnderBothChecks) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<char32_t> strict, framing;  // nullopt: no character
    size_t length;  // bytes taken when there is one
  } cases[] = {
      {"ASCII", "A", U'A', U'A', 1},
      {"two bytes", "\xc3\xa9", U'\u00e9', U'\u00e9', 2},
      {"three bytes", "\xe8\xa1\xa8", U'\u8868', U'\u8868', 3},
      {"four bytes", "\xf0\x9f\x98\x80", U'\U0001F600', U'\U0001F600', 4},
      {"the last character", "\xf4\x8f\xbf\xbf", U'\U0010FFFF', U'\U0010FFFF', 4},
      {"overlong slash", "\xc0\xaf", kNone, U'/', 2},
      {"overlong three bytes", "\xe0\x80\xaf", kNone, U'/', 3},
      {"overlong four bytes", "\xf0\x80\x80\xaf", kNone, U'/', 4},
      {"surrogate", "\xed\xa0\x80", kNone, char32_t{0xD800}, 3},
      {"past U+10FFFF", "\xf4\x90\x80\x80", kNone, U'\uFFFD', 4},
      {"lead byte 0xF8", "\xf8\x88\x80\x80", kNone, U'\U00008000', 4},
      {"stray continuation byte", "\x80", kNone, kNone, 0},
      {"cut off", "\xe8\xa1", kNone, kNone, 0},
      {"continuation missing", "\xe8\x41\xa8", kNone, kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (Utf8Check check : {Utf8Check::kStrict, Utf8Check::kFraming}) {
      // A row may decode under framing but not under strict (the overlong forms), so each check
      // takes its own column.
      const std::optional<char32_t> expected = check == Utf8Check::kStrict ? c.strict : c.framing;
      // After a prefix, so that the position is honoured too.
      const std::string text = "x" + c.bytes;
      // Decoding starts after the prefix byte.
      size_t i = 1;
      EXPECT_EQ(DecodeUtf8(text, i, check), expected);
      // A failure must leave i at 1; "two bytes" must end at 3.
      EXPECT_EQ(i, expected ? 1 + c.length : 1) << "moved past";
    }
  }
}

// The values on both sides of each length boundary, plus the last one. Strict decoding refuses
// overlong forms, so each round trip also shows that AppendUtf8 writes the shortest form.
TEST(Utf8Test, EncodingAndDecodingAgree) {
  for (char32_t c : {U'\0', U'\u007f', U'\u0080', U'\u07ff', U'\u0800', U'\uffff', U'\U00010000',
                     U'\U0010FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    size_t i = 0;
    // The value is printed as a number when the check fails.
    EXPECT_EQ(DecodeUtf8(bytes, i, Utf8Check::kStrict), c) << static_cast<uint32_t>(c);
    EXPECT_EQ(i, bytes.size());
  }
}

}  // namespace
}  // namespace platform
