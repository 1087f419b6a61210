// install.exe's dialog templates as the system builds them: each template is
// loaded from the program's own resources and created as a dialog, and its
// controls are read back (order, ids, classes, texts, styles, places in
// dialog units, font), so a slip in the UTF-8 resource script shows here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

#include <commctrl.h>

namespace {

namespace ui = wintest::ui;
using ui::Wide;

INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

/// install.exe loaded for its resources only.
class Resources {
 public:
  Resources()
      : module_(LoadLibraryExW(ui::BuildPath(ORVELA_INSTALL_EXE).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE)) {
    InitCommonControls();
  }
  ~Resources() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

/// One control as a template gives it.
struct Expected {
  const char8_t* class_name;
  int id;  // -1 as the template has it: 0xFFFF
  const char8_t* text;
  RECT place;  // left, top, width, height in dialog units
  LONG style;  // the bits beyond WS_CHILD that must be set
  bool visible = true;
  bool enabled = true;
};

class DialogTemplateTest : public ::testing::Test {
 protected:
  /// Creates the template's dialog (hidden from the screen's user: it is
  /// destroyed at the end of the test).
  HWND Create(int id) {
    EXPECT_NE(resources_.Module(), nullptr);
    dialog_ = CreateDialogParamW(resources_.Module(), MAKEINTRESOURCEW(id), nullptr, PlainDlgProc, 0);
    return dialog_;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
  }

  /// Checks the controls against the template, in order.
  void ExpectControls(HWND dialog, const std::vector<Expected>& expected) {
    std::vector<ui::Control> controls = ui::Controls(dialog);
    ASSERT_EQ(controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Expected& e = expected[i];
      const ui::Control& c = controls[i];
      SCOPED_TRACE("control " + std::to_string(i));
      EXPECT_EQ(_wcsicmp(c.class_name.c_str(), Wide(e.class_name).c_str()), 0)
          << ui::Utf8(c.class_name);
      EXPECT_EQ(c.id, e.id == -1 ? 0xFFFF : e.id);
      EXPECT_EQ(c.text, Wide(e.text));
      // The dialog manager draws an edit's border as a sunken client edge,
      // the progress bar its own as a static edge.
      LONG style = c.style;
      if (GetWindowLongW(c.window, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))
        style |= WS_BORDER;
      EXPECT_EQ(style & e.style, e.style)
          << std::hex << c.style << " ex " << GetWindowLongW(c.window, GWL_EXSTYLE);
      EXPECT_EQ(c.visible, e.visible);
      EXPECT_EQ(c.enabled, e.enabled);
      // Each of the four numbers is converted on its own, as the dialog
      // manager does.
      RECT units = e.place;
      MapDialogRect(dialog, &units);
      units.right += units.left;
      units.bottom += units.top;
      RECT actual;
      GetWindowRect(c.window, &actual);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_EQ(actual.left, units.left);
      EXPECT_EQ(actual.top, units.top);
      EXPECT_EQ(actual.right - actual.left, units.right - units.left);
      EXPECT_EQ(actual.bottom - actual.top, units.bottom - units.top);
    }
  }

  static std::wstring FontName(HWND dialog) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW info = {};
    if (!font || !GetObjectW(font, sizeof info, &info)) return L"";
    return info.lfFaceName;
  }

  Resources resources_;
  HWND dialog_ = nullptr;
};

const std::wstring kGothic = Wide(u8"ＭＳ ゴシック");

TEST_F(DialogTemplateTest, LicenceAgreement) {
  HWND dialog = Create(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::Text(dialog), L"appname");
  EXPECT_EQ(FontName(dialog), kGothic);
  LONG style = GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  ExpectControls(dialog, {
      {u8"Edit", 102, u8"T", {8, 10, 294, 142},
       ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
      {u8"Button", 101, u8"同意する", {195, 180, 48, 17}, BS_DEFPUSHBUTTON | WS_TABSTOP, true, false},
      {u8"Button", 103, u8"同意しない", {254, 180, 48, 17}, WS_TABSTOP},
      {u8"Static", -1, u8"※文章を全て読むことで次へ進めます。", {79, 161, 151, 8}, WS_GROUP},
      {u8"Static", -1, u8"", {7, 175, 294, 1}, SS_BLACKFRAME},
      {u8"Static", -1, u8"", {7, 176, 294, 1}, SS_WHITEFRAME},
  });
}

TEST_F(DialogTemplateTest, InstallFolder) {
  HWND dialog = Create(3);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::Text(dialog), Wide(u8"インストールフォルダの設定"));
  EXPECT_EQ(FontName(dialog), kGothic);
  const char8_t* instruction =
      u8"　オルベラキャラクタをインストールするフォルダ(オルベラデスクがインストールされているフォルダ)を指定してください．インストール先を変更しない場合は[OK]ボタンをクリックしてください．"
      u8"\n\n"
      u8"　インストール先を変更する場合は[参照]ボタンを押してフォルダを選択してください．"
      u8"\n\n\n"
      u8"　[Cancel]ボタンを押すとセットアップを中止できます．";
  ExpectControls(dialog, {
      {u8"Edit", 1004, u8"", {17, 123, 152, 11}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
      {u8"Button", 106, u8"参照(&R)", {175, 121, 35, 15}, WS_TABSTOP},
      {u8"Button", 102, u8"&OK", {131, 150, 42, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {u8"Button", 103, u8"&Cancel", {175, 150, 42, 14}, WS_TABSTOP},
      {u8"Static", -1, u8"", {9, 144, 208, 1}, SS_BLACKFRAME},
      {u8"Static", -1, u8"", {10, 145, 208, 1}, SS_WHITEFRAME},
      {u8"Static", -1, instruction, {9, 6, 209, 83}, WS_GROUP},
      {u8"Static", -1, u8"必要な容量", {114, 93, 54, 8}, SS_RIGHT | WS_GROUP, false},
      {u8"Static", -1, u8"ディスク空き容量", {114, 103, 54, 8}, SS_RIGHT | WS_GROUP, false},
      {u8"Static", -1, u8"", {10, 116, 206, 24}, SS_BLACKFRAME},
      {u8"Static", -1, u8"", {11, 117, 206, 24}, SS_WHITEFRAME},
      {u8"Static", 1002, u8"K", {172, 93, 41, 8}, SS_RIGHT | WS_GROUP, false},
      {u8"Static", 1003, u8"K", {172, 103, 41, 8}, SS_RIGHT | WS_GROUP, false},
  });
}

TEST_F(DialogTemplateTest, ProgressWindow) {
  HWND dialog = Create(5);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::Text(dialog), Wide(u8"インストール中..."));
  EXPECT_EQ(FontName(dialog), kGothic);
  LONG style = GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME), WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  EXPECT_EQ(style & WS_SYSMENU, 0) << "the progress window has no system menu";
  ExpectControls(dialog, {
      // The template's WS_BORDER is the bar's own business once created
      // (Wine's bar draws its frame without keeping the bit).
      {u8"msctls_progress32", 150, u8"", {9, 19, 160, 8}, PBS_SMOOTH},
  });
}

TEST_F(DialogTemplateTest, ProgramIconIsResourceOne) {
  ASSERT_NE(resources_.Module(), nullptr);
  EXPECT_NE(FindResourceW(resources_.Module(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
  EXPECT_NE(FindResourceW(resources_.Module(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);  // RT_MANIFEST
}

// The licence's edit box scrolled to its last page reports exactly
// nPos + nPage - 1 == nMax, the agree button's rule, and not before.
TEST_F(DialogTemplateTest, LicenceTextReachesItsEndExactly) {
  HWND dialog = Create(2);
  ASSERT_NE(dialog, nullptr);
  HWND edit = GetDlgItem(dialog, 102);
  std::wstring text;
  for (int i = 1; i <= 120; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
  SetWindowTextW(edit, text.c_str());
  std::optional<ui::ScrollState> start = ui::VerticalScroll(edit);
  ASSERT_TRUE(start.has_value());
  EXPECT_NE(start->pos + start->page - 1, start->max)
      << "min " << start->min << " max " << start->max << " page " << start->page;
  ASSERT_TRUE(ui::ScrollToEnd(edit));
  std::optional<ui::ScrollState> end = ui::VerticalScroll(edit);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->pos + end->page - 1, end->max)
      << "min " << end->min << " max " << end->max << " page " << end->page << " pos " << end->pos;
}

}  // namespace
