// The console program on a scratch install folder: the list on the terminal,
// a choice by number, and the end after the last character.
#include "uninstaller/console/console.h"

#include <cstdio>

#include "uninstaller/test_support.h"

namespace uninstaller {
namespace {

using testing::Record;

class ConsoleUninstallerTest : public testing::UninstallerTest {
 protected:
  /// Runs the program with `input` typed on the terminal; what it printed.
  std::string Run(const std::vector<std::string>& args, const std::string& input, int* code) {
    scratch_.Write("in.txt", input);
    FILE* in = std::fopen(scratch_.Native("in.txt").c_str(), "rb");
    FILE* out = std::fopen(scratch_.Native("out.txt").c_str(), "wb");
    *code = RunConsole(args, in, out);
    std::fclose(in);
    std::fclose(out);
    return scratch_.Read("out.txt");
  }
  void Install(const std::string& vendor) {
    Record r;
    r.vendor = vendor;
    r.items = {vendor + "\\CD-01\\" + vendor + "-CD-01.orv"};
    WriteRecord("Host/" + vendor + "/CD-01", r);
  }
};

TEST_F(ConsoleUninstallerTest, FolderArgumentsTakeLinuxAndWindowsForms) {
  EXPECT_EQ(ConsoleFolder(scratch_.Native("Host").string()), scratch_.Path("Host/"));
  EXPECT_EQ(ConsoleFolder(scratch_.Native("Host").string() + "/"), scratch_.Path("Host/"));
  EXPECT_EQ(ConsoleFolder("C:\\Orvela"), "C:\\Orvela\\");
  EXPECT_EQ(ConsoleFolder("C:\\\xe8\xa1\xa8"), "C:\\\x95\x5c\\");  // 表
}

TEST_F(ConsoleUninstallerTest, ChosenCharacterGoesAndTheLastOneTakesTheUninstallerWithIt) {
  Install("A");
  Install("B");
  scratch_.Write("Host/dropfig.exe", "exe");
  int code = -1;
  const std::string out =
      Run({scratch_.Native("Host").string()}, "x\n7\n2\n1\n", &code);
  EXPECT_EQ(code, 0);
  // Listed twice in full, then once with A alone; a wrong answer is said so.
  EXPECT_NE(out.find("  1. Sample(A-CD-01)\n  2. Sample(B-CD-01)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\xe7\x95\xaa\xe5\x8f\xb7\xe3\x81\x8c"), std::string::npos);  // 番号が
  EXPECT_FALSE(Exists("Host/A"));
  EXPECT_FALSE(Exists("Host/B"));
  EXPECT_FALSE(Exists("Host/dropfig.exe"));
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_EQ(ui_.shown.size(), 2u);  // one success message each
}

TEST_F(ConsoleUninstallerTest, EmptyAnswerLeavesEverythingAsItIs) {
  Install("A");
  scratch_.Write("Host/dropfig.exe", "exe");
  int code = -1;
  Run({scratch_.Native("Host").string()}, "\n", &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Exists("Host/A/CD-01/uinstall.ini"));
  EXPECT_TRUE(Exists("Host/dropfig.exe"));
}

TEST_F(ConsoleUninstallerTest, SilentRemovalAndUsageErrors) {
  Install("A");
  scratch_.Write("Host/dropfig.exe", "exe");
  int code = -1;
  Run({"-s", "A-CD-01", scratch_.Native("Host").string()}, "", &code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Exists("Host/A"));
  EXPECT_FALSE(Exists("Host/dropfig.exe"));
  EXPECT_TRUE(ui_.shown.empty());  // its messages went to standard error
  Run({"-s"}, "", &code);
  EXPECT_EQ(code, 2);
  Run({"-s", "A-CD-01", scratch_.Native("Host").string()}, "", &code);
  EXPECT_EQ(code, 1);  // not there any more
}

}  // namespace
}  // namespace uninstaller
