/*
 * Tests RegisterUninstall and CreateUninstallShortcut against a scratch folder with fake registry,
 * shell and UI objects from the shared InstallerTest base. The fixture writes a setup file and a
 * versioned new uninstaller into work/. Each test then edits the setup lines and rewrites the
 * file, or injects file-system faults through FaultyFileSystem installed by ScopedServices. It
 * then checks the files left, the paths noted in InstallStatus and the messages shown.
 */
#include "installer/registration.h"

#include "installer/test_support.h"

namespace installer::testing {
namespace {

/// A working folder with a setup file (plus [INSTALLEDFILE]) and the new
/// uninstaller, and an install folder into which the character went.
class RegistrationTest : public InstallerTest {
 protected:
  // The default SetupLines must point UninstallInfoDir at inst/AB/CD-01/ and UninstallExeDir at
  // inst/, since the first test expects the record and uninstaller there.
  RegistrationTest() {
    context.InstallOptions.WorkDir = scratch.Path("work/");
    context.InstallOptions.InstallDir = scratch.Path("inst/");
    scratch.Write("inst/AB/CD-01/AB-CD-01.orv", "x");
    lines = SetupLines();
    lines.push_back("[INSTALLEDFILE]");
    lines.push_back("item0=AB\\");
    WriteSetup();
    WriteNew("1.1.0.0");
  }
  // Rewrites the setup file from lines, so a test that edits lines must call it before
  // RegisterUninstall.
  void WriteSetup() { scratch.Write("work/_$$$setting$$$_.ini", Join(lines)); }
  void WriteNew(const char* version) {
    TVersionImage image;
    image.file_version = version;
    scratch.Write("work/dropfig.ex_", image.Bytes());
  }
  // The same bytes WriteNew writes, so a placed uninstaller can be compared with the expected
  // incoming or installed version.
  std::string Versioned(const char* version) {
    TVersionImage image;
    image.file_version = version;
    return image.Bytes();
  }

  std::vector<std::string> lines;
};

// The older record is made read-only, yet the new record must replace it whole and no message may
// be shown.
TEST_F(RegistrationTest, MovesTheSetupFileAndPlacesTheUninstaller) {
  const std::string setup = scratch.Read("work/_$$$setting$$$_.ini");
  scratch.Write("inst/AB/CD-01/uinstall.ini", "an older record");
  std::filesystem::permissions(scratch.Native("inst/AB/CD-01/uinstall.ini"),
                               std::filesystem::perms::owner_read);
  ASSERT_TRUE(RegisterUninstall(context));
  EXPECT_EQ(scratch.Read("inst/AB/CD-01/uinstall.ini"), setup);  // unchanged, whole
  EXPECT_EQ(scratch.Read("work/_$$$setting$$$_.ini"), "<missing>");
  EXPECT_EQ(scratch.Read("work/dropfig.ex_"), "<missing>");
  EXPECT_EQ(scratch.Read("inst/dropfig.exe"), Versioned("1.1.0.0"));
  EXPECT_EQ(context.InstallStatus.UninstallRecordPath, scratch.Path("inst/AB/CD-01/uinstall.ini"));
  EXPECT_EQ(context.InstallStatus.UninstallerPath, scratch.Path("inst/dropfig.exe"));
  EXPECT_TRUE(ui.shown.empty());
}

// With no host folder, "($INSTALLDIR)\\AB\\CD-01" expands to inst/AB/CD-01 and the record name is
// appended directly, giving CD-01uinstall.ini.
TEST_F(RegistrationTest, FolderSeparators) {
  // UninstallExeDir with or without its backslash: one before dropfig.exe.
  // UninstallInfoDir without one: the record's name is glued on (when no
  // host folder is registered, whose expansion would add a backslash).
  registry.install_path.reset();
  SetKey(lines, "UninstallExeDir", "($INSTALLDIR)\\bin\\");
  SetKey(lines, "UninstallInfoDir", "($INSTALLDIR)\\AB\\CD-01");
  WriteSetup();
  // Makes inst/bin exist so the copy has a folder to land in.
  scratch.Write("inst/bin/.keep", "");
  ASSERT_TRUE(RegisterUninstall(context));
  EXPECT_EQ(context.InstallStatus.UninstallRecordPath, scratch.Path("inst/AB/CD-01uinstall.ini"));
  EXPECT_EQ(context.InstallStatus.UninstallerPath, scratch.Path("inst/bin/dropfig.exe"));
}

// An empty UninstallInfoDir fails before anything moves. An empty UninstallExeDir fails only after
// the record has been written, and without a journal nothing takes that record back.
TEST_F(RegistrationTest, MissingFolders) {
  SetKey(lines, "UninstallInfoDir", "");
  WriteSetup();
  EXPECT_FALSE(RegisterUninstall(context));
  EXPECT_EQ(Shown(), std::vector<std::string>{texts::kBadUninstallInfoDir});
  EXPECT_NE(scratch.Read("work/_$$$setting$$$_.ini"), "<missing>");  // nothing moved

  // Cleared so that Shown() reports only the second failure's message.
  ui.shown.clear();
  lines = SetupLines();
  SetKey(lines, "UninstallExeDir", "");
  WriteSetup();
  EXPECT_FALSE(RegisterUninstall(context));
  EXPECT_EQ(Shown(), std::vector<std::string>{texts::kBadUninstallExeDir});
  EXPECT_NE(scratch.Read("inst/AB/CD-01/uinstall.ini"), "<missing>");  // the record stays
}

TEST_F(RegistrationTest, VersionAwarePlacementOfTheUninstaller) {
  struct Case {
    const char* what;
    const char* installed;  // nullptr: none; "": no version resource
    const char* incoming;
    bool deletion_fails;
    bool replaced;
  };
  const Case cases[] = {
      {"none installed", nullptr, "1.1.0.0", false, true},
      {"older installed", "1.0.0.0", "1.1.0.0", false, true},
      {"installed without a version", "", "1.1.0.0", false, true},
      {"same version: overwritten by the copy", "1.1.0.0", "1.1.0.0", true, true},
      {"newer installed: overwritten by the copy", "1.2.0.0", "1.1.0.0", true, true},
      {"1.10 installed counts as older than 1.9", "1.10.0.0", "1.9.0.0", false, true},
      {"older installed but locked: kept", "1.0.0.0", "1.1.0.0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset clears the context, so both folders must be set again on every pass.
    Reset();
    context.InstallOptions.WorkDir = scratch.Path("work/");
    context.InstallOptions.InstallDir = scratch.Path("inst/");
    std::filesystem::remove(scratch.Native("inst/dropfig.exe"));
    if (c.installed)
      scratch.Write("inst/dropfig.exe", *c.installed ? Versioned(c.installed) : "MZ-plain");
    const std::string before = scratch.Read("inst/dropfig.exe");
    WriteNew(c.incoming);
    lines = SetupLines();
    WriteSetup();
    platform::testing::FaultyFileSystem fs(platform::RealServices().fs);
    // Both the unlink and the attribute change fail, so the locked case keeps the installed file
    // and returns early, leaving UninstallerPath empty.
    if (c.deletion_fails) {
      fs.Fail(platform::testing::Op::kUnlink, scratch.Path("inst/dropfig.exe"),
              platform::Status::kAccessDenied);
      fs.Fail(platform::testing::Op::kSetAttributes, scratch.Path("inst/dropfig.exe"));
    }
    platform::ScopedServices with_fs({&fs, nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(RegisterUninstall(context));
    if (c.replaced) {
      EXPECT_EQ(scratch.Read("inst/dropfig.exe"), Versioned(c.incoming));
      EXPECT_EQ(context.InstallStatus.UninstallerPath, scratch.Path("inst/dropfig.exe"));
    } else {
      EXPECT_EQ(scratch.Read("inst/dropfig.exe"), before);
      EXPECT_EQ(context.InstallStatus.UninstallerPath, "");
    }
  }
}

// WorkingDirectory is the uninstaller's folder with its trailing slash, and Arguments and
// Description stay empty.
TEST_F(RegistrationTest, ShortcutToTheUninstaller) {
  context.InstallStatus.UninstallerPath = scratch.Path("inst/dropfig.exe");
  ASSERT_TRUE(CreateUninstallShortcut(context));
  const std::string folder = scratch.Path("programs") + "\\" + texts::kShortcutFolder;
  EXPECT_TRUE(IsDirectory(folder));
  ASSERT_EQ(shell.shortcuts.size(), 1u);
  const platform::TShortcutSetting& s = shell.shortcuts[0];
  EXPECT_EQ(s.LinkPath, folder + "\\" + texts::kShortcutFile);
  EXPECT_EQ(s.TargetPath, scratch.Path("inst/dropfig.exe"));
  EXPECT_EQ(s.WorkingDirectory, scratch.Path("inst/"));
  EXPECT_EQ(s.Arguments, "");
  EXPECT_EQ(s.Description, "");
  EXPECT_EQ(s.ShowCmd, 1);
}

// Besides skipping the shortcut, no MakeDirectory call may reach the file system, so no folder is
// made at the drive root.
TEST_F(RegistrationTest, NoProgramsFolderSkipsTheShortcut) {
  shell.programs = "";
  context.InstallStatus.UninstallerPath = scratch.Path("inst/dropfig.exe");
  platform::testing::FaultyFileSystem fs(platform::RealServices().fs);
  platform::ScopedServices with_fs({&fs, nullptr, nullptr, nullptr, nullptr});
  EXPECT_TRUE(CreateUninstallShortcut(context));
  EXPECT_TRUE(shell.shortcuts.empty());
  for (const std::string& call : fs.calls) EXPECT_FALSE(call.starts_with("MakeDirectory")) << call;
}

}  // namespace
}  // namespace installer::testing
