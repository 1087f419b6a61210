/*
 * Tests the start-up helpers against faked services: path macro expansion with a faked registry
 * value, ReplaceFirst and EnsureTrailingChar, PrepareSetup reading options in self-extracting and
 * archive mode, the refusals that stop start-up before any window, and teardown removing the
 * working folder only once it is empty.
 */
#include "installer/startup.h"

#include "czarchive/texts.h"
#include "installer/test_support.h"
#include "myutils/texts.h"

namespace installer::testing {
namespace {

class StartupTest : public InstallerTest {};

TEST_F(StartupTest, PathMacros) {
  struct Case {
    const char* what;
    std::optional<std::string> install_path;  // the registry value; nullopt: no key
    std::string install_dir;                  // InstallDir at the time
    std::string path;
    std::string expanded;
  };
  // "plain folder, value present" gains a backslash because the registry value was found, even
  // with no macro to replace. In "first occurrence only", "C:\H" replaces the first macro, the
  // second macro stays, and a backslash is appended.
  const Case cases[] = {
      {"host folder with backslash", "C:\\Apps\\Host\\", "", "($ORVELADIR)", "C:\\Apps\\Host\\"},
      {"host folder without", "C:\\Apps\\Host", "", "($ORVELADIR)", "C:\\Apps\\Host\\"},
      {"no key", std::nullopt, "", "($ORVELADIR)", "($ORVELADIR)"},
      {"empty value", "", "", "($ORVELADIR)", "($ORVELADIR)"},
      {"plain folder, value present", "C:\\Apps\\Host", "", "D:\\Chars", "D:\\Chars\\"},
      {"plain folder, no value", std::nullopt, "", "D:\\Chars", "D:\\Chars"},
      {"letter case counts", "C:\\Apps\\Host", "", "($orveladir)\\x\\", "($orveladir)\\x\\"},
      {"first occurrence only", "C:\\H", "", "($ORVELADIR)($ORVELADIR)",
       "C:\\H($ORVELADIR)\\"},
      {"install folder", "C:\\Apps\\Host", "C:\\Apps\\Host\\", "($INSTALLDIR)\\AB\\CD-01\\",
       "C:\\Apps\\Host\\AB\\CD-01\\"},
      {"install folder, Shift-JIS end", std::nullopt, "C:\\\x95\x5c", "($INSTALLDIR)\\x",
       "C:\\\x95\x5c\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry.install_path = c.install_path;
    context.InstallOptions.InstallDir = c.install_dir;
    std::string path = c.path;
    EXPECT_TRUE(ExpandPathMacros(path, context.InstallOptions));
    EXPECT_EQ(path, c.expanded);
  }
}

TEST_F(StartupTest, ReplaceFirstAndEnsureTrailingChar) {
  // Only the first "(M)" is replaced. A source without the macro comes back unchanged, and a
  // source that is just the macro with an empty replacement becomes empty.
  EXPECT_EQ(ReplaceFirst("a(M)b(M)", "(M)", "xy"), "axyb(M)");
  EXPECT_EQ(ReplaceFirst("abc", "(M)", "xy"), "abc");
  EXPECT_EQ(ReplaceFirst("(M)", "(M)", ""), "");
  // At most 65,535 bytes behind the macro are kept.
  EXPECT_EQ(ReplaceFirst("(M)" + std::string(70000, 'z'), "(M)", "").size(), 65535u);

  EXPECT_EQ(EnsureTrailingChar("C:\\x\\", '\\'), "C:\\x\\");
  EXPECT_EQ(EnsureTrailingChar("C:\\x", '\\'), "C:\\x\\");
  EXPECT_EQ(EnsureTrailingChar("C:\\x/", '/'), "C:\\x/");
  EXPECT_EQ(EnsureTrailingChar("C:\\x", '/'), "C:\\x\\");  // always a backslash
  // Only the last byte counts: 表 ends in 0x5C.
  EXPECT_EQ(EnsureTrailingChar("C:\\\x95\x5c", '\\'), "C:\\\x95\x5c");
}

// One package with a readme in its pre-extraction list; the test checks every option PrepareSetup
// fills in.
TEST_F(StartupTest, PrepareSetupReadsTheOptions) {
  PackageContents contents;
  SetKey(contents.setup, "LastViewText", "docs\\readme.txt");
  contents.setup.push_back("item1=$preextractdir$\\readme.txt");
  contents.pre.push_back({"readme.txt", "r"});
  UsePackage(contents);
  // As int32_t this tick count is -2147483648, which names the working folder.
  system.tick_count = 0x80000000u;  // a negative tick count
  ASSERT_TRUE(PrepareSetup(context));
  const TInstallOptions& o = context.InstallOptions;
  EXPECT_EQ(o.WorkDir, scratch.Path("temp/$$TMP$$-2147483648/"));
  EXPECT_EQ(o.ArchivePath, scratch.Path("bin/install.exe"));
  EXPECT_FALSE(o.ArchiveGiven);
  EXPECT_EQ(o.InstallDir, scratch.Path("host/"));
  EXPECT_EQ(o.AppName, kName);
  EXPECT_EQ(o.Vendor, "AB");
  EXPECT_EQ(o.Type, "CD-01");
  EXPECT_EQ(o.InstallMode, 0);
  // 3 counts the setup file (the count starts at 1) plus two pre-extracted items, the uninstaller
  // and the readme.
  EXPECT_EQ(o.PreExtractedCount, 3);
  // Only the file name of LastViewText is kept, and it is placed in the working folder.
  EXPECT_EQ(o.LastViewFile, o.WorkDir + "readme.txt");
  EXPECT_EQ(scratch.Read("temp/$$TMP$$-2147483648/dropfig.ex_"), "MZ-uninstaller");
  EXPECT_EQ(context.DialogSequence[0].Kind, TDialogKind::kFolder);
}

// Empty keys and a non-numeric InstallMode fall back to defaults. An empty item0 ends the
// pre-extraction list, so item1 is never read and the count stays 1.
TEST_F(StartupTest, PrepareSetupDefaultsAndArchiveMode) {
  PackageContents contents;
  for (const char* key : {"AppName", "InstallMode", "LastViewText", "Dialogs"})
    SetKey(contents.setup, key, "");
  SetKey(contents.setup, "InstallMode", "plugin");  // not a number: 0
  // item0 missing, item1 present: nothing else is extracted.
  SetKey(contents.setup, "item0", "");
  contents.setup.push_back("item1=$preextractdir$\\dropfig.ex_");
  UsePackage(contents, /*archive_mode=*/true);
  ASSERT_TRUE(PrepareSetup(context));
  const TInstallOptions& o = context.InstallOptions;
  EXPECT_TRUE(o.ArchiveGiven);
  EXPECT_EQ(o.ArchivePath, scratch.Path("dl/package.exe"));
  // Archive mode: the installer's folder, not DefaultInstallDir.
  EXPECT_EQ(o.InstallDir, scratch.Path("bin/"));
  EXPECT_EQ(o.AppName, texts::kNoAppName);
  EXPECT_EQ(o.InstallMode, 0);
  EXPECT_EQ(o.PreExtractedCount, 1);
  // LastViewText is empty, so the path equals the working folder and is cleared.
  EXPECT_EQ(o.LastViewFile, "");
  EXPECT_EQ(context.DialogSequence[0].Kind, TDialogKind::kNone);
  EXPECT_EQ(scratch.Read(WorkRel("dropfig.ex_")), "<missing>");
}

TEST_F(StartupTest, StartUpFailures) {
  // The working folder cannot be made.
  UsePackage(PackageContents());
  // The parent folder is missing, so MakeDir fails, the error is shown, and no main window is
  // made.
  system.temp_path = scratch.Path("no/such/");
  EXPECT_FALSE(InstallerStartup(context, front));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], texts::kTempFolderFailed);
  EXPECT_FALSE(front.Called("CreateMainWindow"));

  // No temporary folder, no program path, or an argument the code page
  // cannot hold: nothing is made anywhere, not even in the current folder.
  const struct {
    const char* what;
    std::optional<std::string> temp;
    bool program;
    bool unusable_argument;
    std::string message;
  } refusals[] = {
      {"no temporary folder", "", true, false, texts::kTempFolderFailed},
      {"no program path", scratch.Path("temp/"), false, false,
       myutils::texts::kProgramPathFailed},
      {"an unusable argument", scratch.Path("temp/"), true, true,
       std::string(myutils::texts::kUnusableArgument) + "\r\n" + "C:\\?.exe"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    NextRun();
    UsePackage(PackageContents(), /*archive_mode=*/r.unusable_argument);
    system.temp_path = r.temp;
    // An empty first argument means the program path is unknown.
    if (!r.program) context.Arguments[0].clear();
    if (r.unusable_argument) {
      context.Arguments[1] = "C:\\?.exe";
      // A non-zero UnusableArgument below the argument count stops start-up at once; the message
      // shows that argument after CR LF.
      context.UnusableArgument = 1;
    }
    const auto before = std::filesystem::current_path();
    EXPECT_FALSE(InstallerStartup(context, front));
    EXPECT_EQ(Shown(), (std::vector<std::string>{r.message}));
    EXPECT_FALSE(std::filesystem::exists(scratch.Native(WorkRel())));
    // With no temporary folder, a working folder named $$TMP$$<tick> could have been made relative
    // to the current folder. The test checks that none was.
    EXPECT_FALSE(std::filesystem::exists(before / ("$$TMP$$" + std::to_string(*system.tick_count))));
    EXPECT_FALSE(front.Called("CreateMainWindow"));
  }

  // A pre-extraction item is missing: the reader's message, then the item;
  // the folder keeps what was extracted.
  NextRun();
  system.temp_path = scratch.Path("temp/");
  PackageContents contents;
  contents.setup.push_back("item1=sub/none.txt");
  UsePackage(contents);
  EXPECT_FALSE(InstallerStartup(context, front));
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_TRUE(Shown()[0].starts_with(czarchive::texts::kNotFound));
  EXPECT_EQ(Shown()[1], std::string("sub/none.txt") + texts::kPreExtractFailed);
  // Owner 0: the main window is made only after PrepareSetup succeeds.
  EXPECT_EQ(ui.shown[1].owner, 0u);  // no main window yet
  // The uninstaller was extracted before the failing item. The folder is not empty, so it is not
  // removed.
  EXPECT_TRUE(std::filesystem::exists(scratch.Native(WorkRel("dropfig.ex_"))));

  // No setup file: the empty working folder is removed.
  NextRun();
  contents = PackageContents();
  contents.include_setup = false;
  UsePackage(contents);
  EXPECT_FALSE(InstallerStartup(context, front));
  // Nothing was extracted, so the working folder is empty and is removed.
  EXPECT_FALSE(std::filesystem::exists(scratch.Native(WorkRel())));
}

TEST_F(StartupTest, StartupMakesTheMainWindowTheOwnerAndTeardownRemovesAnEmptyFolder) {
  UsePackage(PackageContents());
  ASSERT_TRUE(InstallerStartup(context, front));
  EXPECT_TRUE(front.Called("CreateMainWindow"));
  EXPECT_TRUE(context.InstallOptions.UseFolders);
  EXPECT_FALSE(context.InstallOptions.ConfirmOverwrite);
  ShowError("x");
  // After start-up, error boxes are owned by the main window.
  EXPECT_EQ(ui.shown.back().owner, 0x1234u);

  // With files in it the folder stays; empty, it goes.
  InstallerTeardown(context, front);
  EXPECT_TRUE(front.Called("DestroyMainWindow"));
  EXPECT_TRUE(std::filesystem::exists(scratch.Native(WorkRel())));
  std::filesystem::remove(scratch.Native(WorkRel("dropfig.ex_")));
  std::filesystem::remove(scratch.Native(WorkRel(texts::kSetupFileName)));
  // With both files deleted the working folder is empty, so this second teardown removes it.
  InstallerTeardown(context, front);
  EXPECT_FALSE(std::filesystem::exists(scratch.Native(WorkRel())));
}

}  // namespace
}  // namespace installer::testing
