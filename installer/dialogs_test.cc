#include "installer/dialogs.h"

#include "installer/test_support.h"

namespace installer::testing {
namespace {

using Names = std::vector<std::string>;

class DialogsTest : public InstallerTest {
 protected:
  /// Builds the sequence from a Dialogs value, with a licence file
  /// license.txt in the working folder.
  void Build(const std::string& dialogs, const std::string& licence = "licence text") {
    scratch.Write("work/license.txt", licence);
    scratch.Write("work/setup.ini", "[options]\r\nDialogs=" + dialogs +
                                        "\r\n[LICENSEAGREE]\r\nText=sub\\license.txt\r\n");
    SelectProfile(scratch.Path("work/setup.ini"), "options");
    EXPECT_EQ(BuildDialogList(scratch.Path("work/setup.ini"), scratch.Path("work/")), 1);
  }
  std::vector<std::string> SequenceNames() const {
    std::vector<std::string> names;
    for (const TDialogEntry& e : DialogSequence)
      if (e.Kind != TDialogKind::kNone) names.push_back(e.Name);
    return names;
  }
};


TEST_F(DialogsTest, TheDialogsOption) {
  struct Case {
    const char* dialogs;
    Names names;
  };
  const std::string twelve = [] {
    std::string s = "FOLDERSELECT";
    for (int i = 1; i < 12; ++i) s += ",FOLDERSELECT";
    return s;
  }();
  const Case cases[] = {
      {"", {}},
      {"FOLDERSELECT,LICENSEAGREE", {"FOLDERSELECT", "LICENSEAGREE"}},
      {"FOLDERSELECT, LICENSEAGREE", {"FOLDERSELECT"}},
      {"licenseagree", {}},
      {"x,,FOLDERSELECT", {"FOLDERSELECT"}},
      {"LICENSEAGREE,LICENSEAGREE", {"LICENSEAGREE", "LICENSEAGREE"}},
      {twelve.c_str(), Names(11, "FOLDERSELECT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    LicenceText.reset();
    Build(c.dialogs);
    EXPECT_EQ(SequenceNames(), c.names);
    // The licence text is loaded at build time whenever the dialog is listed.
    const bool licence =
        std::find(c.names.begin(), c.names.end(), "LICENSEAGREE") != c.names.end();
    EXPECT_EQ(LicenceText.has_value(), licence);
  }
  EXPECT_EQ(DialogSequence[0].TemplateId, kFolderTemplate);
}

TEST_F(DialogsTest, LicenceTextStopsAtAZeroByte) {
  Build("LICENSEAGREE", std::string("before\0after", 12));
  ASSERT_TRUE(LicenceText);
  EXPECT_EQ(*LicenceText, "before");
  // No file: no text, the dialog still runs.
  Build("LICENSEAGREE");
  std::filesystem::remove(scratch.Native("work/license.txt"));
  SelectProfile(scratch.Path("work/setup.ini"), "LICENSEAGREE");
  EXPECT_EQ(LoadLicenceText(scratch.Path("work/")), 0);
  EXPECT_FALSE(LicenceText);
}

TEST_F(DialogsTest, RunDialogsResults) {
  struct Case {
    const char* dialogs;
    std::deque<int> answers;
    int result;
    size_t shown;
  };
  const Case cases[] = {
      {"", {}, 6, 0},
      {"FOLDERSELECT,LICENSEAGREE", {6, 6}, 6, 2},
      {"FOLDERSELECT,LICENSEAGREE", {2}, 7, 1},     // the first one refused
      {"FOLDERSELECT,LICENSEAGREE", {6, 2}, 2, 2},  // the second one
      {"FOLDERSELECT,LICENSEAGREE", {6, 0}, 0, 2},  // destroyed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    front = FakeFrontEnd();
    front.dialog_results = c.answers;
    Build(c.dialogs);
    EXPECT_EQ(RunDialogs(), c.result);
    EXPECT_EQ(front.calls.size(), c.shown);
  }
}

/// A licence dialog's window, as far as the decisions see it.
struct FakeLicenceView : TLicenceView {
  void CenterOnScreen() override { calls.push_back("center"); }
  void BringToFront() override { calls.push_back("front"); }
  void SetLicenceText(std::string_view t) override { text = t; }
  void SetCaption(std::string_view t) override { caption = t; }
  void FocusLicenceText() override { calls.push_back("focus"); }
  WindowHandle LicenceTextControl() override { return 102; }
  TScrollState VerticalScroll(WindowHandle control) override {
    asked.push_back(control);
    return scroll;
  }
  void EnableAgree() override { agree = true; }
  void End(int r) override { result = r; }

  std::vector<std::string> calls;
  std::string text = "T", caption;
  TScrollState scroll;
  std::vector<WindowHandle> asked;
  bool agree = false;
  std::optional<int> result;
};

TEST_F(DialogsTest, LicenceDialogTakesTheTextAndEnablesAgreeOnlyAtTheLastPage) {
  LicenceText = "the licence";
  InstallOptions.AppName = kName;
  FakeLicenceView view;
  TLicenceDialog dialog(view);
  EXPECT_FALSE(dialog.OnInitDialog());
  EXPECT_EQ(view.text, "the licence");
  EXPECT_FALSE(LicenceText);  // taken
  EXPECT_EQ(view.caption, kName);
  EXPECT_FALSE(view.agree);

  struct Step {
    int32_t pos;
    uint32_t page;
    int32_t max;
    bool agree;
  };
  // nPos + nPage - 1 == nMax exactly; past that point does not count.
  for (const Step& s : {Step{0, 10, 99, false}, Step{91, 10, 99, false}, Step{89, 10, 99, false},
                        Step{90, 10, 99, true}}) {
    view.scroll = {0, s.max, s.page, s.pos, 0};
    EXPECT_TRUE(dialog.OnCommand(0, kEnVScroll, 555));
    EXPECT_EQ(view.asked.back(), 555u);  // the control that scrolled
    EXPECT_EQ(view.agree, s.agree) << s.pos;
  }
  // Never disabled again.
  view.scroll = {};
  EXPECT_FALSE(dialog.OnSetCursor());
  EXPECT_TRUE(view.agree);
}

TEST_F(DialogsTest, LicenceDialogCommands) {
  struct Case {
    const char* what;
    std::function<bool(TLicenceDialog&)> message;
    bool returns;
    std::optional<int> result;
  };
  const Case cases[] = {
      {"agree", [](TLicenceDialog& d) { return d.OnCommand(101, 0, 0); }, true, 6},
      {"disagree", [](TLicenceDialog& d) { return d.OnCommand(103, 0, 0); }, true, 2},
      {"Escape (IDCANCEL)", [](TLicenceDialog& d) { return d.OnCommand(2, 0, 0); }, false, {}},
      {"Enter (IDOK)", [](TLicenceDialog& d) { return d.OnCommand(1, 0, 0); }, false, {}},
      {"other notification", [](TLicenceDialog& d) { return d.OnCommand(102, 0x100, 0); }, true,
       {}},
      {"close", [](TLicenceDialog& d) { return d.OnClose(); }, true, 2},
      {"destroy", [](TLicenceDialog& d) { return d.OnDestroy(); }, true, 0},
      {"activate", [](TLicenceDialog& d) { return d.OnActivate(); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLicenceView view;
    TLicenceDialog dialog(view);
    EXPECT_EQ(c.message(dialog), c.returns);
    EXPECT_EQ(view.result, c.result);
  }
}

struct FakeFolderView : TFolderView {
  void CenterOnScreen() override {}
  void BringToFront() override { calls.push_back("front"); }
  void SetFolderText(std::string_view t) override { text = t; }
  std::string FolderText() override { return text; }
  void FocusFolderText() override { calls.push_back("focus"); }
  void CaretToEnd() override { calls.push_back("caret"); }
  bool BrowseForFolder(std::string_view initial, std::string& out) override {
    browsed_from = initial;
    if (!chosen) return false;
    out = *chosen;
    return true;
  }
  void End(int r) override { result = r; }

  std::string text, browsed_from;
  std::optional<std::string> chosen;
  std::vector<std::string> calls;
  std::optional<int> result;
};

TEST_F(DialogsTest, FolderDialogShowsTheFolderWithoutItsLastBackslash) {
  struct Case {
    std::string install_dir, shown, stored;
  };
  const Case cases[] = {
      {"D:\\Apps\\Chars\\", "D:\\Apps\\Chars", "D:\\Apps\\Chars\\"},
      {"nobackslash", "", "nobackslash"},
      {"", "C:\\Program Files", "C:\\Program Files\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install_dir);
    InstallOptions.InstallDir = c.install_dir;
    FakeFolderView view;
    TFolderDialog dialog(view);
    EXPECT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(view.text, c.shown);
    EXPECT_EQ(InstallOptions.InstallDir, c.stored);
  }
}

TEST_F(DialogsTest, FolderDialogOkStoresAnExistingFolderAsTyped) {
  scratch.Write("Temp/.keep", "");
  scratch.Write("file.txt", "");
  struct Case {
    std::string typed;
    bool accepted;
  };
  const Case cases[] = {
      {scratch.Path("Temp/"), true},
      {scratch.Path("Temp"), true},
      {"", false},
      {scratch.Path("none"), false},
      {scratch.Path("file.txt"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.shown.clear();
    InstallOptions.InstallDir = "before";
    FakeFolderView view;
    view.text = c.typed;
    TFolderDialog dialog(view);
    EXPECT_TRUE(dialog.OnCommand(kIdFolderOk, 0));
    if (c.accepted) {
      EXPECT_EQ(view.result, 6);
      EXPECT_EQ(InstallOptions.InstallDir, c.typed);
      EXPECT_TRUE(ui.shown.empty());
    } else {
      EXPECT_FALSE(view.result);
      EXPECT_EQ(InstallOptions.InstallDir, "before");
      EXPECT_EQ(Shown(), std::vector<std::string>{texts::kBadFolder});
      EXPECT_EQ(view.calls, std::vector<std::string>{"front"});
    }
  }
}

TEST_F(DialogsTest, FolderDialogBrowseCancelAndClose) {
  FakeFolderView view;
  TFolderDialog dialog(view);
  view.text = "C:\\typed";
  // Browser cancelled: nothing changes.
  EXPECT_TRUE(dialog.OnCommand(kIdBrowse, 0));
  EXPECT_EQ(view.browsed_from, "C:\\typed");
  EXPECT_EQ(view.text, "C:\\typed");
  EXPECT_EQ(view.calls, std::vector<std::string>{"front"});
  // A folder chosen: into the edit box, caret at its end.
  view.calls.clear();
  view.chosen = "D:\\Chosen";
  EXPECT_TRUE(dialog.OnCommand(kIdBrowse, 0));
  EXPECT_EQ(view.text, "D:\\Chosen");
  EXPECT_EQ(view.calls, (std::vector<std::string>{"focus", "caret", "front"}));

  EXPECT_FALSE(dialog.OnCommand(kIdFolderOk, 0x300));  // a notification: nothing
  EXPECT_FALSE(dialog.OnCommand(2, 0));                 // Escape: nothing
  EXPECT_FALSE(view.result);
  EXPECT_FALSE(dialog.OnClose());
  EXPECT_EQ(view.result, 2);
  view.result.reset();
  EXPECT_TRUE(dialog.OnCommand(kIdFolderCancel, 0));
  EXPECT_EQ(view.result, 2);
}

}  // namespace
}  // namespace installer::testing
