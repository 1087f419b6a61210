#include "installer/cmdline.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

TEST(SplitArgumentsTest, BlanksQuotesAndEmptyPairs) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b", {"a", "b"}},
      {"\"C:\\My Files\\pkg.exe\" -s", {"C:\\My Files\\pkg.exe", "-s"}},
      {"\"\"", {}},                       // an empty pair is passed over
      {"\"\" pkg.exe", {"pkg.exe"}},      // so the next one is argument 1
      {"a\"b c\"d", {"ab cd"}},           // quotes inside an argument
      {"a\x01" "b\x1f" "c", {"a", "b", "c"}},  // control characters split
      {"\"open", {"open"}},               // an unclosed quote runs to the end
      {"\x95\x5c \x95\x5c\"", {"\x95\x5c", "\x95\x5c"}},  // Shift-JIS second bytes stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitArguments(c.text), c.args);
  }
}

TEST(SplitArgumentsTest, LongArgumentsAreCut) {
  const std::string longer(kMaxArgument + 10, 'x');
  const std::vector<std::string> args = SplitArguments(longer + " y");
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].size(), kMaxArgument);
  EXPECT_EQ(args[1], "y");
}

TEST(SplitArgumentsTest, UtfSixteenCommandLinesSplitAlikeAndUncut) {
  // 表 and ＼ in UTF-16; "A" past the cut length.
  const std::u16string longer(kMaxArgument + 10, u'A');
  EXPECT_EQ(SplitArguments(u"  \"C:\\\u8868 x\\\uff3c\" -s\t\"\" " + longer),
            (std::vector<std::u16string>{u"C:\\\u8868 x\\\uff3c", u"-s", longer}));
  EXPECT_EQ(AfterProgramName(u"\"C:\\\u8868\\install.exe\" -s"), u" -s");
}

TEST(SplitArgumentsTest, CutKeepsWholeCharacters) {
  EXPECT_EQ(CutArgument("abc"), "abc");
  const std::string ascii(kMaxArgument + 1, 'x');
  EXPECT_EQ(CutArgument(ascii).size(), kMaxArgument);
  // A double-byte character across the limit goes whole.
  const std::string sjis = std::string(kMaxArgument - 1, 'x') + "\x95\x5c";
  EXPECT_EQ(CutArgument(sjis), std::string(kMaxArgument - 1, 'x'));
}

TEST(SplitArgumentsTest, TextAfterTheProgramName) {
  EXPECT_EQ(AfterProgramName("\"C:\\Program Files\\install.exe\" -s x"), " -s x");
  EXPECT_EQ(AfterProgramName("install.exe"), "");
  EXPECT_EQ(SplitArguments(AfterProgramName("  install.exe  \"\"  ")).size(), 0u);
}

}  // namespace
}  // namespace installer
