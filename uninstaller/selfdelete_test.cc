// The batch file that deletes the uninstaller, and the shortcut's removal.
#include "uninstaller/selfdelete.h"

#include "uninstaller/test_support.h"
#include "uninstaller/texts.h"

namespace uninstaller {
namespace {

// The expected text pins the batch file byte for byte. No path is written into it, only %~1, %~2
// and %~3. The attempt limit is kDeleteAttempts written in decimal, so a change to either
// SelfDeleteBatch or that constant must change this literal too.
TEST(SelfDeleteBatchTest, IsPlainAsciiThatTakesEveryPathAsAnArgument) {
  EXPECT_EQ(SelfDeleteBatch(),
            "@echo off\r\n"
            "set attempts=0\r\n"
            ":retry\r\n"
            "del /f /q \"%~1\" >nul 2>nul\r\n"
            "if not exist \"%~1\" goto done\r\n"
            "set /a attempts=attempts+1\r\n"
            "if %attempts% geq 60 goto done\r\n"
            "\"%~2\" -n 2 127.0.0.1 >nul\r\n"
            "goto retry\r\n"
            ":done\r\n"
            "del /f /q \"%~3\" >nul 2>nul\r\n");
}

TEST(SelfDeleteBatchTest, CommandLineQuotesTheBatchAndItsArgumentsInsideTheStrippedPair) {
  // The /c text is wrapped in one extra pair of quotes for cmd to strip, and inside it each of the
  // four paths keeps its own quotes, so the parentheses and '&' in the program's name need no
  // escaping. cmd.exe and ping.exe are joined to the system folder with a backslash, and the batch
  // path appears twice: once to be run, once as %3 so the batch can delete itself.
  EXPECT_EQ(BatchCommandLine("C:\\Orvela Desk\\dropfig.bat", "C:\\Orvela Desk\\my (old) & co.exe",
                             "C:\\windows\\system32"),
            "\"C:\\windows\\system32\\cmd.exe\" /d /v:off /c \"\"C:\\Orvela Desk\\dropfig.bat\" "
            "\"C:\\Orvela Desk\\my (old) & co.exe\" \"C:\\windows\\system32\\ping.exe\" "
            "\"C:\\Orvela Desk\\dropfig.bat\"\"");
  // Without a system folder the helpers are searched for by name.
  EXPECT_EQ(BatchCommandLine("b.bat", "p.exe", ""),
            "\"cmd.exe\" /d /v:off /c \"\"b.bat\" \"p.exe\" \"ping.exe\" \"b.bat\"\"");
}

// Each path is checked with CanNameInCommandLine. The two non-ASCII cases expect true, so the scan
// must step over a two-byte character as a whole rather than read its second byte as a separate
// character. '%', '*', '?' and the empty path are refused.
TEST(SelfDeleteBatchTest, OnlyPathsTheCommandLineCarriesAsTheyAreAreNamed) {
  const struct {
    const char* path;
    bool named;
  } cases[] = {
      {"C:\\Orvela Desk\\dropfig.exe", true},
      {"C:\\(x) & y ^ z!\\dropfig.exe", true},
      {"C:\\\x95\x5c\\dropfig.exe", true},  // 表: its second byte is no backslash
      {"C:\\\x83\x3f\\dropfig.exe", true},  // nor is this one a '?'
      {"C:\\a?b\\dropfig.exe", false},
      {"C:\\a*\\dropfig.exe", false},
      {"C:\\100%\\dropfig.exe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CanNameInCommandLine(c.path), c.named) << c.path;
}

// The Start-menu shortcut is built under the scratch Programs folder, with the non-ASCII folder
// and file names below.
class SelfDeleteTest : public testing::UninstallerTest {
 protected:
  // The folder is first made under an ASCII name by scratch_.Write, emptied, and renamed to
  // ShortcutFolder(). The link is written as link.lnk and renamed to Shortcut(), so both non-ASCII
  // names are given only as native std::filesystem paths.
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

// RemoveUninstallShortcut returns 1 in three states. With the shortcut alone in its folder, both
// go. With another link beside it, only the shortcut goes. With no shortcut, nothing is tried and
// no message is shown, as ui_.shown confirms.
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

// context_.self_deletion goes through the batch file. A process_result of -1 makes RunProcess
// fail, so SelfDelete returns false, but only after it has removed the shortcut and written the
// batch file.
TEST_F(SelfDeleteTest, BatchFileIsWrittenBesideTheProgram) {
  WriteShortcut();
  scratch_.Write("Host/dropfig.exe", "exe");
  // The command interpreter is asked to run the batch file; here it cannot
  // be started, which SelfDelete reports.
  system_.process_result = -1;
  EXPECT_FALSE(SelfDelete(context_.self_deletion));
  ASSERT_EQ(system_.processes.size(), 1u);
  // The fixture's system folder is the scratch "nosystem" path, so cmd.exe is named under it
  // rather than searched for.
  EXPECT_NE(system_.processes[0].find(scratch_.Path("nosystem") + "\\cmd.exe"), std::string::npos)
      << system_.processes[0];
  EXPECT_NE(system_.processes[0].find(scratch_.Path("Host/dropfig.bat")), std::string::npos)
      << system_.processes[0];
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  // The recorded command line is exactly what BatchCommandLine builds from the batch, program and
  // system-folder paths.
  EXPECT_EQ(system_.processes[0],
            BatchCommandLine(scratch_.Path("Host/dropfig.bat"), scratch_.Path("Host/dropfig.exe"),
                             scratch_.Path("nosystem")));
  EXPECT_EQ(scratch_.Read("Host/dropfig.bat"), SelfDeleteBatch());
  // SelfDelete itself never deletes the running program; only the batch file would.
  EXPECT_TRUE(Exists("Host/dropfig.exe"));
}

// The '?' makes CanNameInCommandLine refuse the path before anything is written or started. No
// process is recorded, no batch file exists, and the one message is the path followed by
// kSelfDeleteRefused.
TEST_F(SelfDeleteTest, AProgramPathWithAWildcardStaysWithAMessage) {
  scratch_.Write("Host/a?b/dropfig.exe", "exe");
  EXPECT_FALSE(SelfDelete({scratch_.Path("Host/a?b/dropfig.exe"), scratch_.Path("nosystem"), true}));
  EXPECT_TRUE(system_.processes.empty());
  EXPECT_FALSE(Exists("Host/a?b/dropfig.bat"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{scratch_.Path("Host/a?b/dropfig.exe") +
                                               texts::kSelfDeleteRefused}));
}

// With through_batch false and no system folder, the file is deleted at once and no batch file is
// made. The second call returns true because a missing file counts as success (!FileExistsAt).
TEST_F(SelfDeleteTest, DirectDeletionRemovesTheInstalledUninstaller) {
  scratch_.Write("Host/dropfig.exe", "exe");
  const TSelfDeletion direct{scratch_.Path("Host/dropfig.exe"), "", /*through_batch=*/false};
  EXPECT_TRUE(SelfDelete(direct));
  EXPECT_FALSE(Exists("Host/dropfig.exe"));
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_TRUE(SelfDelete(direct));  // nothing left to delete
}

}  // namespace
}  // namespace uninstaller
