/*
 * Checks the dialog sequence, its results, the last-page test and both dialogs' decisions, without
 * any real window. DialogsTest writes a setup.ini and a licence file into scratch space, selects
 * [options] and calls BuildDialogList. RunDialogs is driven through the fixture's fake front end
 * with scripted answers. FakeLicenceView and FakeFolderView stand in for windows: they record the
 * calls that have visible effects and hold the text, result and flags, which the tests inspect
 * after calling the dialogs' On* methods directly.
 */
#include "installer/dialogs.h"

#include "installer/test_support.h"

namespace installer::testing {
namespace {

using Names = std::vector<std::string>;

// Each Build rewrites both files, so cases in one test do not inherit an earlier Dialogs value.
class DialogsTest : public InstallerTest {
 protected:
  /// Builds the sequence from a Dialogs value, with a licence file
  /// license.txt in the working folder.
  void Build(const std::string& dialogs, const std::string& licence = "licence text") {
    scratch.Write("work/license.txt", licence);
    // Text names a subfolder on purpose: only its bare name is used, so the file written directly
    // in work/ is what loads.
    scratch.Write("work/setup.ini", "[options]\r\nDialogs=" + dialogs +
                                        "\r\n[LICENSEAGREE]\r\nText=sub\\license.txt\r\n");
    // BuildDialogList reads Dialogs from the current section, so [options] must be selected first.
    SelectProfile(scratch.Path("work/setup.ini"), "options");
    EXPECT_EQ(BuildDialogList(context, scratch.Path("work/setup.ini"), scratch.Path("work/")), 1);
  }
  std::vector<std::string> SequenceNames() const {
    std::vector<std::string> names;
    for (const TDialogEntry& e : context.DialogSequence)
      if (e.Kind != TDialogKind::kNone) names.push_back(e.Name);
    return names;
  }
};


TEST_F(DialogsTest, TheDialogsOption) {
  struct Case {
    const char* dialogs;
    Names names;
  };
  // Twelve names, one more than the eleven slots, to show the overflow is dropped.
  const std::string twelve = [] {
    std::string s = "FOLDERSELECT";
    for (int i = 1; i < 12; ++i) s += ",FOLDERSELECT";
    return s;
  }();
  // The space before LICENSEAGREE makes that field unknown, and the lowercase name matches
  // nothing, since matching is exact. Duplicates each take a slot.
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
    // Needed because LoadLicenceText, which clears the text itself, only runs when the licence is
    // listed.
    context.LicenceText.reset();
    Build(c.dialogs);
    EXPECT_EQ(SequenceNames(), c.names);
    // The licence text is loaded at build time whenever the dialog is listed.
    const bool licence =
        std::find(c.names.begin(), c.names.end(), "LICENSEAGREE") != c.names.end();
    EXPECT_EQ(context.LicenceText.has_value(), licence);
  }
  // After the loop the last case ran, so slot 0 holds FOLDERSELECT and its template.
  EXPECT_EQ(context.DialogSequence[0].TemplateId, kFolderTemplate);
}

TEST_F(DialogsTest, LicenceTextStopsAtAZeroByte) {
  // The explicit length of 12 keeps the embedded zero byte and "after" in the file.
  Build("LICENSEAGREE", std::string("before\0after", 12));
  ASSERT_TRUE(context.LicenceText);
  EXPECT_EQ(*context.LicenceText, "before");
  // No file: no text, the dialog still runs.
  Build("LICENSEAGREE");
  // The file goes after Build, so only the direct LoadLicenceText call below meets the missing
  // file.
  std::filesystem::remove(scratch.Native("work/license.txt"));
  // Build already left the profile at [LICENSEAGREE], since that dialog is listed; selecting it
  // again makes this call independent of that.
  SelectProfile(scratch.Path("work/setup.ini"), "LICENSEAGREE");
  EXPECT_EQ(LoadLicenceText(context, scratch.Path("work/")), 0);
  EXPECT_FALSE(context.LicenceText);
}

TEST_F(DialogsTest, RunDialogsResults) {
  struct Case {
    const char* dialogs;
    std::deque<int> answers;
    int result;
    size_t shown;
  };
  // shown counts the dialogs run before the sequence stopped. A first answer of 2 gives 7 after
  // one dialog, and a second dialog's 0 (destroyed) is passed back as it is.
  const Case cases[] = {
      {"", {}, 6, 0},
      {"FOLDERSELECT,LICENSEAGREE", {6, 6}, 6, 2},
      {"FOLDERSELECT,LICENSEAGREE", {2}, 7, 1},     // the first one refused
      {"FOLDERSELECT,LICENSEAGREE", {6, 2}, 2, 2},  // the second one
      {"FOLDERSELECT,LICENSEAGREE", {6, 0}, 0, 2},  // destroyed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    // A fresh fake each case keeps calls and leftover answers from carrying over.
    front = FakeFrontEnd();
    front.dialog_results = c.answers;
    Build(c.dialogs);
    EXPECT_EQ(RunDialogs(context, front), c.result);
    EXPECT_EQ(front.calls.size(), c.shown);
  }
}

/// A licence dialog's window, as far as the decisions see it.
struct FakeLicenceView : TLicenceView {
  void Present() override { calls.push_back("present"); }
  void BringToFront() override { calls.push_back("front"); }
  void ShowLicence(std::string_view t) override { text = t; }
  void SetCaption(std::string_view t) override { caption = t; }
  void FocusLicence() override { calls.push_back("focus"); }
  bool EndOfLicenceShown() override {
    ++asked;
    return end_shown;
  }
  void EnableAgreement() override { agree = true; }
  void End(int r) override { result = r; }

  std::vector<std::string> calls;
  std::string text = "T", caption;
  bool end_shown = false;
  int asked = 0;
  bool agree = false;
  std::optional<int> result;
};

TEST(LastPageShownTest, OnlyTheExactLastPageCounts) {
  struct Case {
    int32_t position;
    uint32_t page;
    int32_t maximum;
    bool shown;
  };
  // 90 + 10 - 1 = 99 matches. With page 0 and maximum 0, 0 + 0 - 1 wraps to 0xFFFFFFFF, which is
  // not 0. A maximum of -1 is 0xFFFFFFFF, so it matches.
  const Case cases[] = {
      {0, 10, 99, false},
      {89, 10, 99, false},
      {90, 10, 99, true},
      {91, 10, 99, false},  // past that point does not count
      {0, 1, 0, true},      // one line, shown
      {0, 0, 0, false},     // no scroll information at all
      {0, 0, -1, true},     // 32-bit wrapping arithmetic
      {-1, 0, -2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LastPageShown(c.position, c.page, c.maximum), c.shown)
        << c.position << " " << c.page << " " << c.maximum;
}

TEST_F(DialogsTest, LicenceDialogTakesTheTextAndEnablesAgreeOnlyAtTheLastPage) {
  context.LicenceText = "the licence";
  context.InstallOptions.AppName = kName;
  FakeLicenceView view;
  TLicenceDialog dialog(view, context);
  EXPECT_FALSE(dialog.OnInitDialog());
  EXPECT_EQ(view.text, "the licence");
  EXPECT_FALSE(context.LicenceText);  // taken
  EXPECT_EQ(view.caption, kName);
  // Only one query during initialisation, after the text was handed over.
  EXPECT_EQ(view.asked, 1);  // tested once the text is in
  EXPECT_EQ(view.calls, (std::vector<std::string>{"present", "front", "focus"}));
  EXPECT_FALSE(view.agree);

  // Each scroll of the text tests again; the end shown enables agreement.
  EXPECT_TRUE(dialog.OnCommand(0, kEnVScroll));
  EXPECT_EQ(view.asked, 2);
  EXPECT_FALSE(view.agree);
  view.end_shown = true;
  EXPECT_TRUE(dialog.OnCommand(0, kEnVScroll));
  EXPECT_TRUE(view.agree);
  // Never disabled again.
  view.end_shown = false;
  EXPECT_FALSE(dialog.OnSetCursor());
  // The queries so far are initialisation, two scrolls and the cursor move, giving 4, while
  // agreement stays on.
  EXPECT_EQ(view.asked, 4);
  EXPECT_TRUE(view.agree);
  // A pointer move tests too.
  FakeLicenceView moved;
  TLicenceDialog other(moved, context);
  moved.end_shown = true;
  EXPECT_FALSE(other.OnSetCursor());
  EXPECT_TRUE(moved.agree);
}

TEST_F(DialogsTest, LicenceDialogCommands) {
  struct Case {
    const char* what;
    std::function<bool(TLicenceDialog&)> message;
    bool returns;
    std::optional<int> result;
  };
  // Escape and Enter reach OnCommand as ids 2 and 1 with notification 0: they are unhandled, so
  // FALSE and no result. Any non-scroll notification returns TRUE without ending.
  const Case cases[] = {
      {"agree", [](TLicenceDialog& d) { return d.OnCommand(101, 0); }, true, 6},
      {"disagree", [](TLicenceDialog& d) { return d.OnCommand(103, 0); }, true, 2},
      {"Escape (IDCANCEL)", [](TLicenceDialog& d) { return d.OnCommand(2, 0); }, false, {}},
      {"Enter (IDOK)", [](TLicenceDialog& d) { return d.OnCommand(1, 0); }, false, {}},
      {"other notification", [](TLicenceDialog& d) { return d.OnCommand(102, 0x100); }, true,
       {}},
      {"close", [](TLicenceDialog& d) { return d.OnClose(); }, true, 2},
      {"destroy", [](TLicenceDialog& d) { return d.OnDestroy(); }, true, 0},
      {"activate", [](TLicenceDialog& d) { return d.OnActivate(); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLicenceView view;
    TLicenceDialog dialog(view, context);
    EXPECT_EQ(c.message(dialog), c.returns);
    EXPECT_EQ(view.result, c.result);
  }
}

// ChooseFolder records where browsing started and returns the preset chosen value; nullopt plays a
// cancelled browser.
struct FakeFolderView : TFolderView {
  void Present() override { calls.push_back("present"); }
  void BringToFront() override { calls.push_back("front"); }
  void ShowFolder(std::string_view t) override { text = t; }
  std::string TypedFolder() override { return text; }
  void FocusFolder() override { calls.push_back("focus"); }
  void ShowChosenFolder(std::string_view t) override {
    text = t;
    calls.push_back("chosen");
  }
  std::optional<std::string> ChooseFolder(std::string_view initial) override {
    browsed_from = initial;
    return chosen;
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
  // "nobackslash" shows empty because FileDirNoSlash keeps text only up to a last backslash. The
  // empty case expects the default on C:, taken from the fixture's Windows folder. Any "($...)"
  // form is treated as a macro and cleared from both field and storage.
  const Case cases[] = {
      {"D:\\Apps\\Chars\\", "D:\\Apps\\Chars", "D:\\Apps\\Chars\\"},
      {"nobackslash", "", "nobackslash"},
      {"", "C:\\Program Files", "C:\\Program Files\\"},
      // A host folder that could not be put in: an empty field to fill.
      {"($ORVELADIR)", "", ""},
      {"($ORVELADIR)\\Chars\\", "", ""},
      {"($orveladir)\\", "", ""},
      // A near miss: "($" without a closing bracket is a name like others.
      {"D:\\a($b\\", "D:\\a($b", "D:\\a($b\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install_dir);
    context.InstallOptions.InstallDir = c.install_dir;
    FakeFolderView view;
    TFolderDialog dialog(view, context);
    EXPECT_TRUE(dialog.OnInitDialog());
    // Initialisation presents the window but neither brings it forward nor focuses the field.
    EXPECT_EQ(view.calls, std::vector<std::string>{"present"});  // not brought to the front
    EXPECT_EQ(view.text, c.shown);
    EXPECT_EQ(context.InstallOptions.InstallDir, c.stored);
  }
}

TEST_F(DialogsTest, FolderDialogOkStoresAnExistingFolderAsTyped) {
  scratch.Write("Temp/.keep", "");
  scratch.Write("file.txt", "");
  struct Case {
    std::string typed;
    bool accepted;
  };
  // A folder is accepted with or without its trailing slash and stored as typed; an empty text or
  // an existing plain file is refused.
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
    // A sentinel, so a refusal can be seen to leave InstallDir untouched.
    context.InstallOptions.InstallDir = "before";
    FakeFolderView view;
    view.text = c.typed;
    TFolderDialog dialog(view, context);
    EXPECT_TRUE(dialog.OnCommand(kIdFolderOk, 0));
    if (c.accepted) {
      EXPECT_EQ(view.result, 6);
      EXPECT_EQ(context.InstallOptions.InstallDir, c.typed);
      EXPECT_TRUE(ui.shown.empty());
    } else {
      EXPECT_FALSE(view.result);
      EXPECT_EQ(context.InstallOptions.InstallDir, "before");
      EXPECT_EQ(Shown(), std::vector<std::string>{texts::kBadFolder});
      // A refusal brings the dialog forward after the error box, and nothing else is recorded.
      EXPECT_EQ(view.calls, std::vector<std::string>{"front"});
    }
  }
}

TEST_F(DialogsTest, FolderDialogBrowseCancelAndClose) {
  FakeFolderView view;
  TFolderDialog dialog(view, context);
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
  EXPECT_EQ(view.calls, (std::vector<std::string>{"chosen", "front"}));

  // A non-zero notification is ignored even with the OK id, and returns FALSE.
  EXPECT_FALSE(dialog.OnCommand(kIdFolderOk, 0x300));  // a notification: nothing
  EXPECT_FALSE(dialog.OnCommand(2, 0));                 // Escape: nothing
  EXPECT_FALSE(view.result);
  // Closing returns FALSE yet still ends the dialog with 2.
  EXPECT_FALSE(dialog.OnClose());
  EXPECT_EQ(view.result, 2);
  // Cleared so that Cancel's own result is what gets checked.
  view.result.reset();
  EXPECT_TRUE(dialog.OnCommand(kIdFolderCancel, 0));
  EXPECT_EQ(view.result, 2);
}

}  // namespace
}  // namespace installer::testing
