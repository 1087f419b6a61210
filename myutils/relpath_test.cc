// The one relative-path check: what leaves its folder, what Windows opens as
// a device, what it trims to another name, and which names it folds together.
#include "myutils/relpath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#define HYO "\x95\x5c"  // 表, whose second byte is the backslash byte

TEST(RelPathTest, ProblemsOfRelativePaths) {
  using P = TRelPathProblem;
  struct Case {
    std::string path;
    P problem;
  } cases[] = {
      {"", P::kNone},
      {"a.txt", P::kNone},
      {"dat\\a.txt", P::kNone},
      {"dat/a.txt", P::kNone},
      {"dat\\", P::kNone},  // a folder entry
      {"a\\\\b", P::kNone},
      {"a..b\\.hidden", P::kNone},
      {HYO "\\" HYO, P::kNone},  // 0x5C as a trail byte separates nothing
      {HYO "..x", P::kNone},     // nor does it start a parent step
      {"console\\com10\\lpt0\\conx.txt\\nul-x", P::kNone},  // near misses of device names
      // leaving the folder
      {"\\a", P::kLeaves},
      {"/a", P::kLeaves},
      {"\\\\server\\share", P::kLeaves},
      {"C:\\a", P::kLeaves},
      {"C:a", P::kLeaves},
      {"a.txt:stream", P::kLeaves},
      {"..", P::kLeaves},
      {"a\\..\\..\\b", P::kLeaves},
      {"a/../b", P::kLeaves},
      {"a\\. .\\b", P::kLeaves},
      {"a\\...", P::kLeaves},
      {"a\x81", P::kLeaves},      // a lead byte at the end
      {"a\x81\x20z", P::kLeaves},  // a lead byte before a byte that cannot follow it
      // devices
      {"CON", P::kDeviceName},
      {"con.txt", P::kDeviceName},
      {"dat\\Nul", P::kDeviceName},
      {"aux\\x.txt", P::kDeviceName},
      {"COM1", P::kDeviceName},
      {"lpt9.tar.gz", P::kDeviceName},
      {"nul .txt", P::kDeviceName},
      {"CONOUT$", P::kDeviceName},
      // names that Windows trims to another
      {"a.txt.", P::kTrailingDotOrSpace},
      {"a.txt ", P::kTrailingDotOrSpace},
      {"dat.\\a", P::kTrailingDotOrSpace},
      {"a\\.\\b", P::kTrailingDotOrSpace},
      {"CON.", P::kDeviceName},  // a device before a trailing dot
      // the order of problems: leaving the folder wins over any other
      {"nul\\..\\x", P::kLeaves},
      {"a.\\b:c", P::kLeaves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CheckRelativePath(c.path), c.problem);
  }
}

TEST(RelPathTest, DeviceNamesAreExactInAnyCase) {
  for (const char* name : {"CON", "prn", "Aux", "nUL", "com1", "COM9", "LPT1", "lpt9", "conin$",
                           "CONOUT$.log", "aux.", "NUL  .x"})
    EXPECT_TRUE(IsDeviceName(name)) << name;
  for (const char* name : {"", "CO", "CONS", "xCON", "COM", "COM0", "COM10", "LPT", "LPTA",
                           "\x82\x62ON", "NUL_", "CON-1", " con", "conin"})
    EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(RelPathTest, FoldCaseJoinsTheNamesWindowsTakesForOne) {
  EXPECT_EQ(FoldCase("Dat\\Voice.WAV"), FoldCase("dat\\voice.wav"));
  EXPECT_EQ(FoldCase("\x82\x81\x82\x9a"), "\x82\x60\x82\x79");  // ａｚ -> ＡＺ
  EXPECT_EQ(FoldCase("\x83\xbf\x83\xd6"), "\x83\x9f\x83\xb6");  // αω -> ΑΩ
  EXPECT_EQ(FoldCase("\x84\x70\x84\x7e\x84\x80\x84\x91"),
            "\x84\x40\x84\x4e\x84\x4f\x84\x60");  // а н о я -> А Н О Я
  // A trail byte in the range of the ASCII lower-case letters is no letter:
  // 0x83 0x61 (ヂ) must not become 0x83 0x41 (ア).
  EXPECT_EQ(FoldCase("\x83\x61"), "\x83\x61");
  EXPECT_NE(FoldCase("\x83\x61"), FoldCase("\x83\x41"));
  // Half-width katakana and other bytes stay.
  EXPECT_EQ(FoldCase("\xb1\xb2-_1"), "\xb1\xb2-_1");
}

}  // namespace
