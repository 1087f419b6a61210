/*
 * Tests PosixShell against a scratch Wine prefix. Each test points WINEPREFIX at a scratch folder.
 * Tests that need drive C: build Wine's layout first. The tests then check which Start menu and
 * local application-data folders are made, with their modes, and compare a written shortcut byte
 * for byte with SerializeShellLink.
 */
#include "platform/posix/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/posix/scoped_env.h"
#include "platform/posix/shell_link.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

class PosixShellTest : public ::testing::Test {
 protected:
  // WINEPREFIX is set before any test body runs and restored when prefix_ is destroyed. The prefix
  // folder itself is not made here, so a test that skips MakePrefix sees a prefix without drive
  // C:.
  PosixShellTest() : prefix_("WINEPREFIX", scratch_.Native("prefix").c_str()) {}

  /// A prefix with drive C: as Wine makes it.
  void MakePrefix() {
    fs::create_directories(scratch_.Native("prefix/drive_c/users"));
    fs::create_directories(scratch_.Native("prefix/dosdevices"));
    // The link is relative, so the shell reaches drive C: through dosdevices, as under Wine.
    fs::create_directory_symlink("../drive_c", scratch_.Native("prefix/dosdevices/c:"));
  }

  // scratch_ must stay declared before prefix_, because members are built in declaration order and
  // prefix_'s initializer reads scratch_.
  testing_support::ScratchDir scratch_;
  ScopedEnv prefix_;
  PosixShell shell_;
};

TEST_F(PosixShellTest, ProgramsFolderIsMadeInTheUsersStartMenu) {
  MakePrefix();
  ScopedEnv user("USER", "someone");
  EXPECT_EQ(shell_.ProgramsFolder(),
            "C:\\users\\someone\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_TRUE(fs::is_directory(scratch_.Native(
      "prefix/drive_c/users/someone/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")));
}

TEST_F(PosixShellTest, ProgramsFolderFallsBackToTheAccountName) {
  MakePrefix();
  // nullptr unsets USER for this scope, so the name must come from the account. Only the prefix
  // and a nonempty name between it and AppData are checked, because the account name differs from
  // machine to machine.
  ScopedEnv user("USER", nullptr);
  std::string folder = shell_.ProgramsFolder();
  EXPECT_EQ(folder.rfind("C:\\users\\", 0), 0u) << folder;
  EXPECT_GT(folder.size(), std::string("C:\\users\\\\AppData").size());
}

TEST_F(PosixShellTest, ProgramsFolderIsEmptyWithoutAPrefix) {
  EXPECT_EQ(shell_.ProgramsFolder(), "");
  // Nothing is created when drive C: is missing, not even the prefix folder.
  EXPECT_FALSE(fs::exists(scratch_.Native("prefix")));
}

TEST_F(PosixShellTest, LocalAppDataIsTheUsersOwnFolderInThePrefix) {
  MakePrefix();
  ScopedEnv user("USER", "someone");
  EXPECT_EQ(shell_.LocalAppDataFolder(), "C:\\users\\someone\\AppData\\Local");
  struct stat st;
  ASSERT_EQ(stat(scratch_.Native("prefix/drive_c/users/someone/AppData/Local").c_str(), &st), 0);
  // Group and other permission bits must all be clear.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(PosixShellTest, LocalAppDataWithoutAPrefixIsAPrivateFolderOfTheHome) {
  ScopedEnv home("HOME", scratch_.Native("home").c_str());
  const std::string folder = shell_.LocalAppDataFolder();
  // The home fallback is returned in core form, with backslashes.
  EXPECT_EQ(folder, scratch_.Path("home\\.local\\state\\orvela"));
  struct stat st;
  ASSERT_EQ(stat(scratch_.Native("home/.local/state/orvela").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // One that others may open is no private folder.
  chmod(scratch_.Native("home/.local/state/orvela").c_str(), 0755);
  // Once group and others may enter the folder, the same call refuses it and returns an empty
  // string.
  EXPECT_EQ(shell_.LocalAppDataFolder(), "");
}

TEST_F(PosixShellTest, CreateShortcutWritesTheLinkFile) {
  TShortcutSetting setting;
  // The link path and description are code page 932 bytes. The expected ShellLink holds them
  // converted to UTF-16, and target_ansi keeps the ANSI target as given.
  setting.LinkPath = scratch_.Path("\x95\x5c.lnk");  // 表.lnk
  setting.TargetPath = "C:\\Orvela\\dropfig.exe";
  setting.WorkingDirectory = "C:\\Orvela";
  setting.Description = "\x95\x5c";
  setting.ShowCmd = 3;
  ASSERT_TRUE(shell_.CreateShortcut(setting));

  ShellLink link;
  link.target_ansi = setting.TargetPath;
  link.target = u"C:\\Orvela\\dropfig.exe";
  link.working_dir = u"C:\\Orvela";
  link.description = u"\u8868";
  link.show_cmd = 3;
  // The link is stored under the native form of its code page 932 name, so it is read back by that
  // name.
  EXPECT_EQ(scratch_.Read("\xe8\xa1\xa8.lnk"), SerializeShellLink(link));

  // A folder that does not exist: nothing is written, as IShellLink's result
  // says only that the link object was made.
  setting.LinkPath = scratch_.Path("missing\\x.lnk");
  // The call still returns true, although no file and no folder are made.
  EXPECT_TRUE(shell_.CreateShortcut(setting));
  EXPECT_FALSE(fs::exists(scratch_.Native("missing")));
}

}  // namespace
}  // namespace platform::posix
