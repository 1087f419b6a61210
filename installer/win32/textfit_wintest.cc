// Every window install.exe shows, with its texts whole: a real install is
// walked through (the confirmation, the licence, the install folder, the
// progress window, the final message), and at each window every static text
// and push button is measured against its control (see text_fit.h).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win32/tests/host_standin.h"
#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/text_fit.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/build.h"

namespace {

namespace ui = wintest::ui;
using ui::Sjis;
using ui::Wide;

// The templates of install.exe and the controls the walk presses.
constexpr int kLicenceTemplate = 2, kFolderTemplate = 3, kProgressTemplate = 5;
constexpr int kAgree = 101, kLicenceText = 102, kFolderOk = 102;

// A long name, as characters have: the confirmation and the final message
// carry it, the licence dialog and the progress window have it as caption.
constexpr char8_t kAppName[] = u8"にじいろの子サンプルキャラクタ・はるなつ";

using wintest::ShortcutPath;

class InstallTextFit : public ::testing::Test {
 protected:
  void TearDown() override {
    install_.Terminate();
    // The Start-menu entry this install made; other tests expect none.
    const std::wstring shortcut = ShortcutPath();
    DeleteFileW(shortcut.c_str());
    RemoveDirectoryW(shortcut.substr(0, shortcut.rfind(L'\\')).c_str());
  }

  /// Builds setup.exe in the test's folder: a licence to scroll through,
  /// the folder dialog, and `files` files for the extraction.
  void BuildPackage(int files) {
    const std::wstring src = dir_.WidePath(L"src\\");
    for (const wchar_t* f : {L"", L"files", L"files\\AB", L"files\\AB\\CD-01", L"pre", L"host"})
      CreateDirectoryW((src + f).c_str(), nullptr);
    wintest::WriteFileWide(src + L"files\\AB\\CD-01\\AB-CD-01.orv", "[character]\r\n");
    for (int i = 0; i < files; ++i)
      wintest::WriteFileWide(src + L"files\\AB\\CD-01\\pose" + std::to_wstring(i) + L".dat",
                             std::string(200, static_cast<char>('a' + i % 26)));
    std::string licence;
    for (int i = 1; i <= 60; ++i)
      licence += Sjis(u8"第") + std::to_string(i) + Sjis(u8"条　使用許諾の条文です。\r\n");
    wintest::WriteFileWide(src + L"pre\\license.txt", licence);
    wintest::WriteFileWide(
        src + L"setup.ini",
        "[options]\r\nAppName=" + Sjis(kAppName) + "\r\nDefaultInstallDir=" + dir_.Path("src\\host\\") +
            "\r\nInstallMode=0\r\nVendor=AB\r\nType=CD-01\r\nDialogs=LICENSEAGREE,FOLDERSELECT\r\n"
            "UninstallExeDir=($INSTALLDIR)\r\nUninstallInfoDir=($INSTALLDIR)\\AB\\CD-01\\\r\n"
            "Version=1\r\n[LICENSEAGREE]\r\nText=license.txt\r\n[preextractlist]\r\n"
            "item0=$preextractdir$\\dropfig.ex_\r\nitem1=$preextractdir$\\license.txt\r\n");
    ASSERT_TRUE(CopyFileW(ui::BuildPath(ORVELA_DROPFIG).c_str(), (src + L"pre\\dropfig.ex_").c_str(), FALSE));
    ASSERT_TRUE(wintest::BuildPackageFrom(src, {L"pre\\dropfig.ex_", L"pre\\license.txt"},
                                          dir_.WidePath(L"setup.exe")));
  }

  /// Checks a dialog made from template `id`, measured in its twin's font.
  void CheckDialog(HWND dialog, int id) {
    SCOPED_TRACE(ui::Utf8(ui::Text(dialog)));
    HFONT font = twins_.Font(id);
    ASSERT_NE(font, nullptr) << "template " << id;
    EXPECT_TRUE(wintest::SameLayout(dialog, twins_.Twin(id)));
    EXPECT_TRUE(wintest::WholeTexts(dialog, font));
  }
  void CheckMessageBox(HWND box) {
    EXPECT_TRUE(wintest::WholeTexts(box, message_font_.Get()))
        << ui::Utf8(ui::MessageText(box));
  }

  wintest::ScratchDir dir_;
  wintest::TemplateTwins twins_{ui::BuildPath(ORVELA_INSTALL_EXE)};
  wintest::MessageFont message_font_;
  ui::Process install_;
};

TEST_F(InstallTextFit, EveryWindowOfAnInstallShowsItsWholeTexts) {
  ASSERT_NO_FATAL_FAILURE(BuildPackage(1500));
  install_ = ui::Process::Start(dir_.WidePath(L"setup.exe"), {}, dir_.WidePath());
  ASSERT_TRUE(install_.Started());

  HWND confirm = ui::WaitForWindow(ui::MessageBoxOf(install_.Id()));
  ASSERT_NE(confirm, nullptr);
  CheckMessageBox(confirm);
  ASSERT_TRUE(ui::Press(confirm, IDYES));

  HWND licence_dialog = ui::WaitForWindow(ui::DialogOf(install_.Id(), Wide(kAppName)));
  ASSERT_NE(licence_dialog, nullptr);
  CheckDialog(licence_dialog, kLicenceTemplate);
  ASSERT_TRUE(ui::ScrollToEnd(GetDlgItem(licence_dialog, kLicenceText)));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ItemEnabled(licence_dialog, kAgree); }));
  ASSERT_TRUE(ui::Press(licence_dialog, kAgree));

  HWND folder_dialog = ui::WaitForWindow(ui::DialogOf(install_.Id(), Wide(u8"インストールフォルダの設定")));
  ASSERT_NE(folder_dialog, nullptr);
  CheckDialog(folder_dialog, kFolderTemplate);
  ASSERT_TRUE(ui::Press(folder_dialog, kFolderOk));

  // The progress window holds only its bar; its font and layout are still
  // those of its template. It stays at least for the pause after the last
  // file.
  ui::WindowQuery progress;
  progress.process_id = install_.Id();
  progress.title = Wide(u8"\"") + Wide(kAppName) + Wide(u8"\" インストール中");
  HWND progress_window = ui::WaitForWindow(progress);
  ASSERT_NE(progress_window, nullptr);
  CheckDialog(progress_window, kProgressTemplate);

  // The final message comes after the extraction of all 1,500 files, which
  // under 32-bit Wine emulated by qemu-i386 on a busy machine takes more
  // than the default minute.
  HWND final_box = ui::WaitForWindow(ui::MessageBoxOf(install_.Id()), std::chrono::minutes(4));
  ASSERT_NE(final_box, nullptr);
  CheckMessageBox(final_box);
  ASSERT_TRUE(ui::Press(final_box, IDOK));
  EXPECT_EQ(install_.WaitForExit(), 0u);
}

TEST_F(InstallTextFit, TheRefusalWhileTheCharacterRunsShowsItsWholeText) {
  // The installer's longest message: the character's name, then two lines.
  ASSERT_NO_FATAL_FAILURE(BuildPackage(1));
  wintest::HostStandIn host(dir_.WidePath(), /*answer=*/1);
  ASSERT_TRUE(host.Ready());
  install_ = ui::Process::Start(dir_.WidePath(L"setup.exe"), {}, dir_.WidePath());
  ASSERT_TRUE(install_.Started());
  HWND box = ui::WaitForWindow(ui::MessageBoxOf(install_.Id(), Wide(u8"エラー")));
  ASSERT_NE(box, nullptr);
  EXPECT_NE(ui::MessageText(box).find(Wide(u8"は現在起動中です。")), std::wstring::npos)
      << ui::Utf8(ui::MessageText(box));
  CheckMessageBox(box);
  ASSERT_TRUE(ui::Press(box, IDOK));
  EXPECT_EQ(install_.WaitForExit(), 1u);
}

}  // namespace
