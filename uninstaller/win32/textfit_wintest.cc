// The uninstaller's windows with their texts whole: its list dialog, and the
// message boxes of a removal, the refusal (its longest text) and the
// success, each measured control by control (see text_fit.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/tests/host_standin.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/text_fit.h"
#include "platform/win32/tests/ui_driver.h"

namespace {

namespace ui = wintest::ui;

// Dialog template 1, the resource TWin32FrontEnd opens the list dialog from, so the twin compared
// below is the same layout.
constexpr int kListTemplate = 1;
constexpr int kUninstall = 101, kList = 102, kExit = 103;

class DropfigTextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = scratch_.WidePath(L"Host\\");
    std::filesystem::create_directories(host_);
    ASSERT_TRUE(CopyFileW(ui::BuildPath(ORVELA_DROPFIG).c_str(), (host_ + L"dropfig.exe").c_str(), FALSE));
  }
  // Ends dropfig.exe even when an assertion stopped the test early, so no uninstaller window is
  // left behind.
  void TearDown() override { dropfig_.Terminate(); }

  /// A character at Host\<vendor>\<type>: its record and its .orv file.
  void Install(std::u8string_view app_name, const std::string& vendor, const std::string& type) {
    const std::string folder = "Host\\" + vendor + "\\" + type + "\\";
    std::filesystem::create_directories(scratch_.WidePath(ui::Wide(folder)));
    scratch_.Write(folder + vendor + "-" + type + ".orv", "[character]\r\n");
    // The record holds the name as code page 932 bytes, the form the list view converts back with
    // kShiftJis, so the Japanese name shows whole.
    const std::string name = platform::win32::FromWide(ui::Wide(app_name), platform::win32::kShiftJis);
    scratch_.Write(folder + "uinstall.ini",
                   "[options]\r\nAppName=" + name + "\r\nVendor=" + vendor + "\r\nType=" + type +
                       "\r\nVersion=1\r\n[INSTALLEDFILE]\r\nitem0=" + vendor + "\\" + type + "\\" +
                       vendor + "-" + type + ".orv\r\n");
  }

  void CheckMessageBox(std::u8string_view caption) {
    HWND box = ui::WaitForWindow(ui::MessageBoxOf(dropfig_.Id(), ui::Wide(caption)));
    ASSERT_NE(box, nullptr);
    // The box is measured with the message font, and on failure its text is printed to show which
    // message overflowed.
    EXPECT_TRUE(wintest::WholeTexts(box, message_font_.Get()))
        << ui::Utf8(ui::MessageText(box));
    ASSERT_TRUE(ui::Press(box, IDOK));
    // Waiting for the box to close keeps the next press on the dialog from reaching it while the
    // box still holds the input.
    ASSERT_TRUE(ui::WaitForWindowGone(box));
  }

  wintest::ScratchDir scratch_;
  std::wstring host_;
  ui::Process dropfig_;
  wintest::TemplateTwins twins_{ui::BuildPath(ORVELA_DROPFIG)};
  wintest::MessageFont message_font_;
};

TEST_F(DropfigTextFit, TheListAndTheRemovalsMessagesShowTheirWholeTexts) {
  // Two characters, so the list is not trivial; the long name gives both the widest list entry
  // and, through the refusal, the longest message.
  Install(u8"にじいろの子サンプルキャラクタ・はるなつ", "QT", "NIJI-02");
  Install(u8"サンプル", "AB", "CD-01");
  wintest::HostStandIn host(scratch_.WidePath(), /*answer=*/1);
  ASSERT_TRUE(host.Ready());
  dropfig_ = ui::Process::Start(host_ + L"dropfig.exe", {}, host_);
  ASSERT_TRUE(dropfig_.Started());
  HWND dialog = ui::WaitForWindow(ui::DialogOf(dropfig_.Id(), ui::Wide(u8"オルベラキャラクタアンインストーラー")));
  ASSERT_NE(dialog, nullptr);

  HFONT font = twins_.Font(kListTemplate);
  ASSERT_NE(font, nullptr);
  // The live dialog must keep the template's layout, and every control's text must fit in the
  // template's own font.
  EXPECT_TRUE(wintest::SameLayout(dialog, twins_.Twin(kListTemplate)));
  EXPECT_TRUE(wintest::WholeTexts(dialog, font));

  // The character with the longest name: refused while it runs (the
  // longest message), then removed.
  const std::vector<std::wstring> items = ui::ListBoxItems(GetDlgItem(dialog, kList));
  // The list box sorts its entries, so the long-named character's position is found by the start
  // of its name rather than assumed.
  const auto longest = std::find_if(items.begin(), items.end(), [](const std::wstring& item) {
    return item.starts_with(ui::Wide(u8"にじいろ"));
  });
  ASSERT_NE(longest, items.end());
  SendMessageW(GetDlgItem(dialog, kList), LB_SETCURSEL, longest - items.begin(), 0);
  ASSERT_TRUE(ui::Press(dialog, kUninstall));
  CheckMessageBox(u8"エラー");
  // With the answer changed, the same press gets past the refusal and reaches the confirmation
  // box.
  host.SetAnswer(0);
  ASSERT_TRUE(ui::Press(dialog, kUninstall));
  CheckMessageBox(u8"確認");

  ASSERT_TRUE(ui::Press(dialog, kExit));
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
}

}  // namespace
