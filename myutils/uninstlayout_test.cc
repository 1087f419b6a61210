// Where the uninstall record and the uninstaller may go below the install
// folder.
#include "myutils/uninstlayout.h"

#include <gtest/gtest.h>

namespace {

// The folder in the last-but-one case, 0x95 0x5C, ends in a trail byte. The character walk skips
// that byte, so it is not taken as a separator.
TEST(PartsBelowTest, FindsThePlaceBelowAFolderInEverySpellingWindowsReadsAlike) {
  using Parts = std::optional<std::vector<std::string>>;
  struct Case {
    const char* base;
    const char* path;
    Parts parts;
  };
  // "C:\Hos" has fewer components than the base. "C:\HostX" fails the folded prefix comparison.
  // The ".." and "." cases match the prefix, but what lies below fails CheckRelativePath. "\tmp\h"
  // against "tmp\h\x" has equal components, but only one of the two has a leading separator.
  const Case cases[] = {
      {"C:\\Host\\", "C:\\Host", std::vector<std::string>{}},
      {"C:\\Host", "c:/host/AB//CD\\", std::vector<std::string>{"AB", "CD"}},
      {"C:\\Host\\", "C:\\HOST\\uinstall.ini", std::vector<std::string>{"uinstall.ini"}},
      // 表 ends in 0x5C, which is no separator.
      {"C:\\\x95\x5c", "C:\\\x95\x5c\\x", std::vector<std::string>{"x"}},
      {"C:\\Host\\", "C:\\HostX\\AB", std::nullopt},
      {"C:\\Host\\", "C:\\Hos", std::nullopt},
      {"C:\\Host\\", "C:\\Host\\..\\Host\\AB", std::nullopt},
      {"C:\\Host\\", "C:\\Host\\AB\\.\\CD", std::nullopt},
      {"C:\\Host\\", "C:\\Host\\AB\\nul.txt", std::nullopt},
      {"C:\\Host\\", "C:\\Host\\AB.\\CD", std::nullopt},
      {"C:\\Host\\", "D:\\Host\\AB", std::nullopt},
      {"\\tmp\\h", "tmp\\h\\x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.path);
    EXPECT_EQ(PartsBelow(c.base, c.path), c.parts);
  }
}

TEST(UninstallLayoutTest, TheRecordSitsExactlyTwoFoldersBelowTheUninstallersFolder) {
  using P = TUninstallLayoutProblem;
  struct Case {
    const char* record;
    const char* exe_dir;
    P problem;
    const char* relative;
  };
  const Case cases[] = {
      {"C:\\H\\AB\\CD\\uinstall.ini", "C:\\H", P::kNone, "AB\\CD\\uinstall.ini"},
      {"c:/h/AB/CD/UINSTALL.INI", "C:\\H\\", P::kNone, "AB\\CD\\UINSTALL.INI"},
      {"C:\\H\\x\\AB\\CD\\uinstall.ini", "C:\\H\\x", P::kNone, "x\\AB\\CD\\uinstall.ini"},
      {"C:\\H\\AB\\uinstall.ini", "C:\\H", P::kRecordNotTwoBelow, ""},
      {"C:\\H\\AB\\CD\\EF\\uinstall.ini", "C:\\H", P::kRecordNotTwoBelow, ""},
      {"C:\\H\\AB\\CDuinstall.ini", "C:\\H", P::kRecordNotTwoBelow, ""},
      {"C:\\H\\AB\\CD\\other.ini", "C:\\H", P::kRecordNotTwoBelow, ""},
      {"C:\\H\\y\\AB\\uinstall.ini", "C:\\H\\x", P::kRecordNotTwoBelow, ""},
      {"C:\\uinstall.ini", "C:\\H", P::kRecordOutside, ""},
      {"C:\\H\\..\\H\\AB\\uinstall.ini", "C:\\H", P::kRecordOutside, ""},
      {"C:\\H\\AB\\CD\\uinstall.ini", "C:\\H\\..\\..", P::kUninstallerOutside, ""},
      {"C:\\H\\AB\\CD\\uinstall.ini", "C:\\H2", P::kUninstallerOutside, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " | " + c.exe_dir);
    std::string relative;
    EXPECT_EQ(CheckUninstallLayout("C:\\H\\", c.record, c.exe_dir, &relative), c.problem);
    // On failure the expected text is empty, because CheckUninstallLayout writes record_relative
    // only when the result is kNone.
    EXPECT_EQ(relative, c.relative);
  }
}

}  // namespace
