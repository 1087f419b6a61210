// The profile routines on the current file and section: what SelectProfile
// sets, the limits of ProfileReadStr, and an empty value deleting the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/inifile.h"
#include "tests/scratch.h"

namespace {

using namespace std::string_literals;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { IniForgetFiles(); }
  // The profile is process-wide: leave it as program end leaves it.
  void TearDown() override { SelectProfile("", ""); }

  testing_support::ScratchDir scratch;
};

TEST_F(ProfileTest, ReadsAndWritesTheSelectedSection) {
  scratch.Write("p.ini", "[other]\r\nk=no\r\n[main]\r\nk=yes\r\nn=-12\r\n");
  // The file has "[main]" but "Main" is selected; reading "yes" shows the section name is matched
  // in any case.
  SelectProfile(scratch.Path("p.ini"), "Main");
  EXPECT_EQ(ProfileReadStr("k", "def"), "yes");
  // The default comes back without its trailing blanks: "def  " is read as "def".
  EXPECT_EQ(ProfileReadStr("missing", "def  "), "def");
  EXPECT_EQ(ProfileReadInt("n", 5), -12);
  EXPECT_EQ(ProfileReadInt("missing", 5), 5);

  // This lands in [main] of p.ini, after its last key; after the next SelectProfile, writes go to
  // q.ini, which is created holding just the written section.
  ProfileWriteStr("added", "1");
  SelectProfile(scratch.Path("q.ini"), "second");
  ProfileWriteStr("k", "2");
  EXPECT_EQ(scratch.Read("p.ini"), "[other]\r\nk=no\r\n[main]\r\nk=yes\r\nn=-12\r\nadded=1\r\n");
  EXPECT_EQ(scratch.Read("q.ini"), "[second]\r\nk=2\r\n");
}

TEST_F(ProfileTest, AnEmptyValueDeletesTheKey) {
  scratch.Write("p.ini", "[s]\r\na=1\r\nb=2\r\n");
  SelectProfile(scratch.Path("p.ini"), "s");
  // The key's whole line goes, so the read below falls back to its default.
  ProfileWriteStr("a", "");
  EXPECT_EQ(scratch.Read("p.ini"), "[s]\r\nb=2\r\n");
  EXPECT_EQ(ProfileReadStr("a", "gone"), "gone");
}

TEST_F(ProfileTest, ReadsAtMost32769Bytes) {
  // One byte more than the 32,769 a read returns, so "long" is cut to exactly the value that
  // "fits" holds.
  const std::string value = std::string(32768, 'a') + "bc";  // 32770 bytes
  scratch.Write("p.ini", "[s]\r\nlong=" + value + "\r\nfits=" + value.substr(0, 32769) + "\r\n");
  SelectProfile(scratch.Path("p.ini"), "s");
  EXPECT_EQ(ProfileReadStr("long", ""), value.substr(0, 32769));
  EXPECT_EQ(ProfileReadStr("fits", ""), value.substr(0, 32769));
}

TEST_F(ProfileTest, TextsEndAtTheirFirstNul) {
  // The NUL in the stored value ends the text read; the NUL in the written value ends what is
  // written, and the file's own NUL line is left as it was.
  scratch.Write("p.ini", "[s]\r\nk=ab\0cd\r\n"s);
  SelectProfile(scratch.Path("p.ini"), "s");
  EXPECT_EQ(ProfileReadStr("k", ""), "ab");
  ProfileWriteStr("w", "x\0y"s);
  EXPECT_EQ(scratch.Read("p.ini"), "[s]\r\nk=ab\0cd\r\nw=x\r\n"s);
}

TEST_F(ProfileTest, NoFileSelectedBehavesAsAMissingFile) {
  scratch.Write("p.ini", "[s]\r\nk=v\r\n");
  SelectProfile(scratch.Path("p.ini"), "s");
  ASSERT_EQ(ProfileReadStr("k", "def"), "v");

  SelectProfile("", "");  // as program end does
  EXPECT_EQ(ProfileReadStr("k", "def"), "def");
  EXPECT_EQ(ProfileReadInt("k", 9), 9);
  // With no file selected the write changes nothing in p.ini.
  ProfileWriteStr("k", "w");
  EXPECT_EQ(scratch.Read("p.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(ProfileTest, NumberedKeysReadInOneGoAsOneByOne) {
  const std::string long_value(40000, 'x');
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"up to the first empty", "[s]\r\nitem0=a\r\nITEM1= b \r\nitem2=\r\nitem3=d\r\n"},
      {"up to the first missing", "[s]\r\nitem1=b\r\nitem0=a\r\nitem3=d\r\n"},
      {"another section", "[t]\r\nitem0=a\r\n"},
      {"none", "[s]\r\n"},
      {"cut as one read is", "[s]\r\nitem0=" + long_value + "\r\nitem1=" + "a\0b"s + "\r\n"},
      {"a value that is only its end", "[s]\r\nitem0=a\r\nitem1=" + "\0b"s + "\r\nitem2=c\r\n"},
  };
  // Each case reads item0, item1 and so on one at a time until the first empty text, and expects
  // ProfileReadNumbered to give the same list: it stops at an empty, missing or NUL-first value,
  // matches "ITEM1" and section "S" in any case, and cuts a long value as a single read does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Write("p.ini", c.text);
    SelectProfile(scratch.Path("p.ini"), "S");
    std::vector<std::string> one_by_one;
    for (int n = 0;; ++n) {
      std::string value = ProfileReadStr("item" + std::to_string(n), "");
      if (value.empty()) break;
      one_by_one.push_back(value);
    }
    EXPECT_EQ(ProfileReadNumbered("item"), one_by_one);
  }
  // A file that does not exist gives an empty list.
  SelectProfile(scratch.Path("missing.ini"), "s");
  EXPECT_TRUE(ProfileReadNumbered("item").empty());
}

}  // namespace
