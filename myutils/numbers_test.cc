// Numbers as wsprintfA writes them with "%d" and "%0<width>x".
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "myutils/MyUtils.h"

namespace {

// The two int32 ends are the longest texts, eleven characters at most with the sign, and must fit
// the 16-character buffer.
TEST(NumbersTest, IntToDecWritesPercentD) {
  struct Case {
    int32_t value;
    std::string expected;
  } cases[] = {
      {0, "0"},
      {-5, "-5"},
      {1031, "1031"},
      {std::numeric_limits<int32_t>::max(), "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToDec(c.value), c.expected);
}

// Widths 0 and -3 are raised to 1, so no zero is added; 4096 at width 2 keeps all four digits.
TEST(NumbersTest, IntToHexStrPadsAndNeverCuts) {
  struct Case {
    uint32_t value;
    int width;
    std::string expected;
  } cases[] = {
      {255, 8, "000000ff"},
      {4096, 2, "1000"},  // wider than asked: never cut
      {0xDEADBEEF, 1, "deadbeef"},
      {0xFFFFFFFF, 8, "ffffffff"},
      {0, 1, "0"},
      {0, 0, "0"},         // widths below 1 mean no padding
      {0xABC, -3, "abc"},
      {7, 3, "007"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntToHexStr(c.value, c.width), c.expected) << c.value << " width " << c.width;
}

// Width 256 gives 255 zeros and the digit, 256 characters; 100000 is held to that same 256.
TEST(NumbersTest, IntToHexStrHoldsTheWidthTo256) {
  EXPECT_EQ(IntToHexStr(1, 256), std::string(255, '0') + "1");
  EXPECT_EQ(IntToHexStr(1, 100000), std::string(255, '0') + "1");
}

}  // namespace
