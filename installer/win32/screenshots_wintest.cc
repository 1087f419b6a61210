// A walk through install.exe's windows for the README's pictures, run by
// scripts/screenshots.sh on a Wine virtual desktop (which draws frames and
// captions). At each window it asks the script for a picture of the screen
// (a file "<name>.request" in $ORVELA_SHOTS_DIR) and waits for the answer
// ("<name>.done"), then answers the window as a person would.
//
// Without ORVELA_SHOTS_DIR it skips. It is declared with GTEST_TEST so that
// the test list of the Wine suites (which collects TEST lines) leaves it out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/build.h"

namespace {

namespace ui = wintest::ui;
using ui::Sjis;
using ui::Wide;

class Shots {
 public:
  explicit Shots(std::wstring folder) : folder_(std::move(folder)) {}
  /// Asks for a picture and waits until it has been taken.
  bool Take(const std::wstring& name) {
    const std::wstring done = folder_ + name + L".done";
    DeleteFileW(done.c_str());
    wintest::WriteFileWide(folder_ + name + L".request", "");
    return ui::WaitUntil([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; });
  }

 private:
  std::wstring folder_;
};

GTEST_TEST(InstallScreenshots, Walkthrough) {
  wchar_t folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"ORVELA_SHOTS_DIR", folder, MAX_PATH))
    GTEST_SKIP() << "run by scripts/screenshots.sh";
  std::wstring shots_dir = ui::BuildPath(ui::Utf8(folder));
  if (shots_dir.back() != L'\\') shots_dir += L'\\';
  Shots shots(shots_dir);

  // A sample character: a licence to read, a folder to choose and enough
  // files for the progress window to stay a moment.
  wintest::ScratchDir dir;
  const std::wstring src = dir.WidePath(L"src\\");
  for (const wchar_t* f : {L"", L"files", L"files\\SM", L"files\\SM\\sample", L"pre"})
    CreateDirectoryW((src + f).c_str(), nullptr);
  wintest::WriteFileWide(src + L"files\\SM\\sample\\SM-sample.orv", "[character]\r\n");
  for (int i = 0; i < 3000; ++i)
    wintest::WriteFileWide(src + L"files\\SM\\sample\\pose" + std::to_wstring(i) + L".dat",
                           std::string(300, static_cast<char>('a' + i % 26)));
  std::string licence = Sjis(u8"サンプルキャラクタ 使用許諾\r\n\r\n");
  for (int i = 1; i <= 40; ++i)
    licence += Sjis(u8"第") + std::to_string(i) +
               Sjis(u8"条　このキャラクタはオルベラデスクでお楽しみいただけます。\r\n");
  wintest::WriteFileWide(src + L"pre\\license.txt", licence);
  std::string setup = Sjis(u8"[options]\r\nAppName=サンプルキャラクタ\r\n") +
                      // The prefix is the script's own, made for these pictures.
                      "DefaultInstallDir=C:\\OrvelaDesk\\\r\n"
                      "InstallMode=0\r\nVendor=SM\r\nType=sample\r\n"
                      "Dialogs=LICENSEAGREE,FOLDERSELECT\r\n"
                      "UninstallExeDir=($INSTALLDIR)\r\n"
                      "UninstallInfoDir=($INSTALLDIR)\\SM\\sample\\\r\nVersion=1\r\n"
                      "[LICENSEAGREE]\r\nText=license.txt\r\n"
                      "[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n"
                      "item1=$preextractdir$\\license.txt\r\n";
  wintest::WriteFileWide(src + L"setup.ini", setup);
  CreateDirectoryW(L"C:\\OrvelaDesk", nullptr);
  CopyFileW(ui::BuildPath(ORVELA_DROPFIG_1_9).c_str(), (src + L"pre\\dropfig.ex_").c_str(), FALSE);
  ASSERT_TRUE(wintest::BuildPackageFrom(src, {L"pre\\dropfig.ex_", L"pre\\license.txt"},
                                        dir.WidePath(L"sample-setup.exe")));

  ui::Process install = ui::Process::Start(dir.WidePath(L"sample-setup.exe"), {});
  ASSERT_TRUE(install.Started());

  HWND box = ui::WaitForWindow(ui::MessageBoxOf(install.Id()));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(shots.Take(L"confirm"));
  ASSERT_TRUE(ui::Press(box, IDYES));

  HWND licence_dialog = ui::WaitForWindow(ui::DialogOf(install.Id(), Wide(u8"サンプルキャラクタ")));
  ASSERT_NE(licence_dialog, nullptr);
  EXPECT_TRUE(shots.Take(L"licence"));
  ASSERT_TRUE(ui::ScrollToEnd(GetDlgItem(licence_dialog, 102)));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ItemEnabled(licence_dialog, 101); }));
  ASSERT_TRUE(ui::Press(licence_dialog, 101));

  HWND folder_dialog = ui::WaitForWindow(ui::DialogOf(install.Id(), Wide(u8"インストールフォルダの設定")));
  ASSERT_NE(folder_dialog, nullptr);
  EXPECT_TRUE(shots.Take(L"folder"));
  ASSERT_TRUE(ui::Press(folder_dialog, 102));

  ui::WindowQuery progress;
  progress.process_id = install.Id();
  progress.title = Wide(u8"\"サンプルキャラクタ\" インストール中");
  if (ui::WaitForWindow(progress)) {
    EXPECT_TRUE(shots.Take(L"progress"));
  }

  // After the extraction of 3,000 files: minutes under emulated 32-bit Wine.
  HWND final_box = ui::WaitForWindow(ui::MessageBoxOf(install.Id()), std::chrono::minutes(4));
  ASSERT_NE(final_box, nullptr);
  EXPECT_TRUE(shots.Take(L"final"));
  ASSERT_TRUE(ui::Press(final_box, IDOK));
  EXPECT_EQ(install.WaitForExit(), 0u);
}

}  // namespace
