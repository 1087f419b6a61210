// The shell backend against the real shell: the Programs folder, and shell
// links written by CreateShortcut and read back by the shell itself.
#include "platform/win32/shell.h"

#include <gtest/gtest.h>

#include <thread>

#include "myutils/MyUtils.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/shell_link.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/windows_support.h"

namespace {

using platform::win32::ScopedCoInitialize;
using platform::win32::Win32Shell;
using wintest::ScratchDir;
namespace texts = wintest::texts;

// GetProgramsFolder runs with COM initialised on this thread; the substr check wants a drive path
// such as C:\..., whose characters 1 and 2 are a colon and a backslash.
TEST(Win32ShellTest, ProgramsFolderIsAnExistingFolderWithoutTrailingBackslash) {
  ScopedCoInitialize com;
  std::string folder = GetProgramsFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
  DWORD attributes = GetFileAttributesA(folder.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// This test creates no ScopedCoInitialize, and the folder must also differ from the Programs
// folder.
TEST(Win32ShellTest, LocalAppDataIsTheUsersOwnExistingFolder) {
  Win32Shell shell;
  const std::string folder = shell.LocalAppDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
  EXPECT_NE(folder.find("\\AppData\\Local"), std::string::npos) << folder;
  DWORD attributes = GetFileAttributesA(folder.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_NE(folder, GetProgramsFolder());
}

TEST(Win32ShellTest, ShortcutFieldsSurviveARoundTripThroughTheShell) {
  ScopedCoInitialize com;
  ScratchDir dir;
  // Names ending in the byte 0x5C everywhere: folder, target, link.
  ASSERT_TRUE(CreateDirectoryA(dir.Path(texts::kHyou).c_str(), nullptr));
  const std::string folder = dir.Path(texts::kHyou);
  const std::string target = folder + "\\" + texts::kSofuto + ".exe";
  // The target file must exist; its contents are just the two bytes MZ.
  dir.Write(std::string(texts::kHyou) + "\\" + texts::kSofuto + ".exe", "MZ");

  TShortcutSetting setting;
  setting.LinkPath = folder + "\\" + texts::kYoteihyou + ".lnk";
  setting.TargetPath = target;
  setting.WorkingDirectory = folder;
  // The quoted folder ends in the byte 0x5C just before the closing quote.
  setting.Arguments = std::string("/uninstall \"") + folder + "\"";
  setting.ShowCmd = SW_SHOWMAXIMIZED;
  setting.Description = texts::kYoteihyou;
  ASSERT_TRUE(CreateShortcut(setting));

  // LoadShellLink decodes these Shift-JIS bytes with CP_ACP, so this round trip holds only where
  // the ANSI code page is 932.
  std::optional<wintest::LinkFields> link = wintest::LoadShellLink(setting.LinkPath);
  ASSERT_TRUE(link) << "the shell cannot load the link";
  EXPECT_EQ(link->path, target);
  EXPECT_EQ(link->arguments, setting.Arguments);
  EXPECT_EQ(link->working_directory, folder);
  EXPECT_EQ(link->description, setting.Description);
  // The show command comes from the header bytes, not from LoadShellLink, which has no such field.
  EXPECT_EQ(wintest::StoredShowCommand(setting.LinkPath), SW_SHOWMAXIMIZED);
  // The link file has the intended name on disk.
  std::wstring wide_link =
      dir.WidePath(texts::kHyouWide) + L"\\" + texts::kYoteihyouWide + L".lnk";
  // Checked through the UTF-16 name, so the link exists under the intended characters, not under a
  // name split at a 0x5C byte.
  EXPECT_NE(GetFileAttributesW(wide_link.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32ShellTest, EmptyArgumentsAndDescriptionStayEmpty) {
  ScopedCoInitialize com;
  ScratchDir dir;
  dir.Write("target.exe", "MZ");
  TShortcutSetting setting;
  setting.LinkPath = dir.Path("plain.lnk");
  setting.TargetPath = dir.Path("target.exe");
  setting.WorkingDirectory = dir.Path();
  // ShowCmd, Arguments and Description are never assigned here, so the link must store
  // SW_SHOWNORMAL and empty strings.
  ASSERT_TRUE(CreateShortcut(setting));
  std::optional<wintest::LinkFields> link = wintest::LoadShellLink(setting.LinkPath);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->path, setting.TargetPath);
  EXPECT_EQ(link->arguments, "");
  EXPECT_EQ(link->description, "");
  EXPECT_EQ(wintest::StoredShowCommand(setting.LinkPath), SW_SHOWNORMAL);
}

TEST(Win32ShellTest, WithoutComNoShortcutIsMade) {
  ScratchDir dir;
  TShortcutSetting setting;
  setting.LinkPath = dir.Path("never.lnk");
  setting.TargetPath = "C:\\windows\\notepad.exe";
  // Starts true, so only a false returned by CreateShortcut passes.
  bool made = true;
  // A thread of its own that never initialises COM.
  std::thread([&] { made = Win32Shell().CreateShortcut(setting); }).join();
  // join has finished before made is read; no link file may exist either, which Read reports as
  // "<missing>".
  EXPECT_FALSE(made);
  EXPECT_EQ(dir.Read("never.lnk"), "<missing>");
}

}  // namespace
