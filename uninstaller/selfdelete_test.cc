// The batch file that deletes the uninstaller, and the shortcut's removal.
#include "uninstaller/selfdelete.h"

#include "uninstaller/test_support.h"
#include "uninstaller/texts.h"

namespace uninstaller {
namespace {

TEST(SelfDeleteBatchTest, WaitsForTheProgramByFullQuotedPathsThenDeletesItself) {
  const std::string text = SelfDeleteBatch("C:\\Orvela Desk\\dropfig.exe",
                                           "C:\\Orvela Desk\\dropfig.bat", "C:\\windows\\system32");
  EXPECT_EQ(text,
            "@echo off\r\n"
            "set attempts=0\r\n"
            ":retry\r\n"
            "del /f /q \"C:\\Orvela Desk\\dropfig.exe\" >nul 2>nul\r\n"
            "if not exist \"C:\\Orvela Desk\\dropfig.exe\" goto done\r\n"
            "set /a attempts=attempts+1\r\n"
            "if %attempts% geq 60 goto done\r\n"
            "\"C:\\windows\\system32\\ping.exe\" -n 2 127.0.0.1 >nul\r\n"
            "goto retry\r\n"
            ":done\r\n"
            "del /f /q \"C:\\Orvela Desk\\dropfig.bat\" >nul 2>nul\r\n");
}

TEST(SelfDeleteBatchTest, PercentSignsAreDoubledAndOtherNamesKept) {
  const std::string text =
      SelfDeleteBatch("D:\\100%\\my (old) dropfig & co.exe", "D:\\100%\\dropfig.bat", "");
  EXPECT_NE(text.find("del /f /q \"D:\\100%%\\my (old) dropfig & co.exe\" >nul 2>nul\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("del /f /q \"D:\\100%%\\dropfig.bat\" >nul 2>nul\r\n"), std::string::npos);
  // Without a system folder the helper is searched for by name.
  EXPECT_NE(text.find("\r\n\"ping.exe\" -n 2"), std::string::npos);
}

TEST(SelfDeleteBatchTest, CommandLineQuotesTheBatchInsideTheStrippedPair) {
  EXPECT_EQ(BatchCommandLine("C:\\Orvela Desk\\dropfig.bat", "C:\\windows\\system32"),
            "\"C:\\windows\\system32\\cmd.exe\" /d /c \"\"C:\\Orvela Desk\\dropfig.bat\"\"");
}

class SelfDeleteTest : public testing::UninstallerTest {
 protected:
  void WriteShortcut() {
    scratch_.Write("Programs/shortcut-folder/.keep", "");
    std::filesystem::remove(scratch_.Native("Programs/shortcut-folder/.keep"));
    std::filesystem::rename(scratch_.Native("Programs/shortcut-folder"), ShortcutFolder());
    std::ofstream(ShortcutFolder() / "link.lnk") << "lnk";
    std::filesystem::rename(ShortcutFolder() / "link.lnk", Shortcut());
  }
  /// The native paths of the shortcut's folder and file.
  std::filesystem::path ShortcutFolder() {
    return scratch_.Native("Programs") / "\xe3\x82\xaa\xe3\x83\xab\xe3\x83\x99\xe3\x83\xa9\xe3\x83"
                                         "\x87\xe3\x82\xb9\xe3\x82\xaf";  // オルベラデスク
  }
  std::filesystem::path Shortcut() {
    return ShortcutFolder() /
           "\xe3\x82\xaa\xe3\x83\xab\xe3\x83\x99\xe3\x83\xa9\xe3\x82\xad\xe3\x83\xa3\xe3\x83\xa9"
           "\xe3\x82\xaf\xe3\x82\xbf\xe3\x82\xa2\xe3\x83\xb3\xe3\x82\xa4\xe3\x83\xb3\xe3\x82\xb9"
           "\xe3\x83\x88\xe3\x83\xbc\xe3\x83\xab.lnk";  // オルベラキャラクタアンインストール.lnk
  }
};

TEST_F(SelfDeleteTest, ShortcutAndItsEmptiedFolderGo) {
  WriteShortcut();
  EXPECT_EQ(RemoveUninstallShortcut(), 1);
  EXPECT_FALSE(std::filesystem::exists(ShortcutFolder()));
  // A folder that holds anything else stays; a missing shortcut is no error.
  WriteShortcut();
  std::ofstream(ShortcutFolder() / "other.lnk") << "";
  EXPECT_EQ(RemoveUninstallShortcut(), 1);
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  EXPECT_TRUE(std::filesystem::exists(ShortcutFolder() / "other.lnk"));
  EXPECT_EQ(RemoveUninstallShortcut(), 1);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(SelfDeleteTest, BatchFileIsWrittenBesideTheProgram) {
  WriteShortcut();
  scratch_.Write("Host/dropfig.exe", "exe");
  // The command interpreter is asked to run the batch file; here it cannot
  // be started, which SelfDelete reports.
  system_.process_result = -1;
  EXPECT_FALSE(SelfDelete());
  ASSERT_EQ(system_.processes.size(), 1u);
  EXPECT_NE(system_.processes[0].find(scratch_.Path("nosystem") + "\\cmd.exe"), std::string::npos)
      << system_.processes[0];
  EXPECT_NE(system_.processes[0].find(scratch_.Path("Host/dropfig.bat")), std::string::npos)
      << system_.processes[0];
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  EXPECT_EQ(scratch_.Read("Host/dropfig.bat"),
            SelfDeleteBatch(scratch_.Path("Host/dropfig.exe"), scratch_.Path("Host/dropfig.bat"),
                            scratch_.Path("nosystem")));
  EXPECT_TRUE(Exists("Host/dropfig.exe"));
}

TEST_F(SelfDeleteTest, DirectDeletionRemovesTheInstalledUninstaller) {
  scratch_.Write("Host/dropfig.exe", "exe");
  SetSelfDeletion({scratch_.Path("Host/dropfig.exe"), "", /*through_batch=*/false});
  EXPECT_TRUE(SelfDelete());
  EXPECT_FALSE(Exists("Host/dropfig.exe"));
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_TRUE(SelfDelete());  // nothing left to delete
}

}  // namespace
}  // namespace uninstaller
