// Splitting paths: the last backslash that starts a character, the last dot,
// and the edges (a leading backslash, no separator, a trailing one).
#include <gtest/gtest.h>

#include <string>

#include "myutils/MyUtils.h"

namespace {

#define HYO "\x95\x5c"  // 表, whose second byte is the backslash byte
#define NOU "\x94\x5c"  // 能, likewise

TEST(PathsTest, SplitsAtTheLastBackslash) {
  struct Case {
    std::string path, dir_with_slash, dir_no_slash, name, ext;
  } cases[] = {
      {"C:\\" HYO, "C:\\", "C:", HYO, "C:\\" HYO},
      {"C:\\" HYO "\\" NOU ".txt", "C:\\" HYO "\\", "C:\\" HYO, NOU ".txt", ".txt"},
      {"C:\\dir\\", "C:\\dir\\", "C:\\dir", "", "C:\\dir\\"},
      {"C:\\a.b\\c", "C:\\a.b\\", "C:\\a.b", "c", ".b\\c"},  // the dot of a folder counts
      {"C:\\d\\pkg.tar.gz", "C:\\d\\", "C:\\d", "pkg.tar.gz", ".gz"},
      {"readme", "", "", "readme", "readme"},  // no dot: the whole path
      {"x", "", "", "x", "x"},
      {"\\x", "\\", "", "x", "\\x"},  // the only backslash is the first byte
      {"a/b", "", "", "a/b", "a/b"},  // the slash separates nothing here
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileDirWithSlash(c.path), c.dir_with_slash);
    EXPECT_EQ(FileDirNoSlash(c.path), c.dir_no_slash);
    EXPECT_EQ(FileNameOf(c.path), c.name);
    EXPECT_EQ(FileExtOf(c.path), c.ext);
  }
}

TEST(PathsTest, ParentStepsAreDotsAndBlanksWithTwoDotsOrMore) {
  for (const char* step : {"..", "...", ". .", ".. ", " ..", "....."})
    EXPECT_TRUE(IsParentStep(step)) << '"' << step << '"';
  for (const char* name : {"", ".", ". ", " ", "..a", "a..", ".x.", "\x81.."})
    EXPECT_FALSE(IsParentStep(name)) << '"' << name << '"';
}

TEST(PathsTest, PlainNamesAreThoseThatStayInTheirFolder) {
  for (const char* name : {"a", "a.txt", ".hidden", "a..b", "a b", "\x95\x5c", "\x83\x5c\x83\x3f",
                           "\x81\x5f", "x."})
    EXPECT_TRUE(IsPlainName(name)) << '"' << name << '"';
  for (const char* name : {"", ".", "..", "...", " ", ". .", "a\\b", "\\", "a/b", "C:", "a:b",
                           "*", "a?b", "\x95\x5c\\x"})
    EXPECT_FALSE(IsPlainName(name)) << '"' << name << '"';
}

}  // namespace
