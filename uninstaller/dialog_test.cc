// The list dialog's decisions, message by message, with the dialog in memory.
#include "uninstaller/dialog.h"

#include "uninstaller/test_support.h"
#include "uninstaller/texts.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {
namespace {

using testing::Record;

// dialog_ acts on the fixture's context_ and list_; records must be written before Open, since
// only OnInitDialog fills the list.
class DialogTest : public testing::UninstallerTest {
 protected:
  void Open() { dialog_.OnInitDialog(); }
  TListDialog dialog_{context_, list_};
};

TEST_F(DialogTest, OnlyTheExitButtonAndTheCloseCommandEndTheDialog) {
  Open();
  // List notifications (non-zero) count as handled, while Escape (2), IDOK (1) and unknown ids
  // with notification 0 are not; none of them ends the dialog.
  const struct {
    int id, notification;
    bool handled;
  } commands[] = {
      {kCharacterList, 1, true},  // selection change
      {kCharacterList, 2, true},  // double click
      {2, 0, false},              // Escape
      {1, 0, false},              // IDOK
      {999, 0, false},
  };
  for (const auto& c : commands) {
    EXPECT_EQ(dialog_.OnCommand(c.id, c.notification), c.handled) << c.id;
    EXPECT_EQ(list_.ended_with, -1) << c.id;
  }
  EXPECT_FALSE(dialog_.OnSysCommand(/*close_command=*/false));
  EXPECT_EQ(list_.ended_with, -1);
  EXPECT_TRUE(dialog_.OnSysCommand(/*close_command=*/true));
  EXPECT_EQ(list_.ended_with, kDialogCancelled);
  // Reset, so that the exit button's result is seen apart from the close command's.
  list_.ended_with = -1;
  EXPECT_TRUE(dialog_.OnCommand(kExitButton, 0));
  EXPECT_EQ(list_.ended_with, kDialogCancelled);
  // Ending by the close command or the exit button never starts self-deletion, so no dropfig.bat
  // is written.
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
}

// One listed character but nothing selected: SelectedCharacter gives -1, nothing is removed, and
// because the count stays 1 the dialog stays open without notifying the host.
TEST_F(DialogTest, UninstallWithoutSelectionDoesNothing) {
  WriteRecord("Host/AB/CD-01", Record{});
  Open();
  ASSERT_EQ(list_.CharacterCount(), 1);
  EXPECT_TRUE(dialog_.OnCommand(kUninstallButton, 0));
  EXPECT_EQ(list_.CharacterCount(), 1);
  EXPECT_EQ(list_.ended_with, -1);
  EXPECT_TRUE(host_.received.empty());
}

// With no record at all the list starts empty, NoRecordLeft holds, and the first click
// self-deletes and ends with kDialogAccepted without any message.
TEST_F(DialogTest, EmptyListGoesStraightToSelfDeletion) {
  scratch_.Write("Host/dropfig.exe", "exe");
  Open();
  EXPECT_TRUE(dialog_.OnCommand(kUninstallButton, 0));
  EXPECT_EQ(list_.ended_with, kDialogAccepted);
  EXPECT_TRUE(Exists("Host/dropfig.bat"));
  EXPECT_TRUE(host_.received.empty());
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(DialogTest, RemovingTheLastCharacterEndsWithSelfDeletion) {
  for (const char* vendor : {"A", "B"}) {
    Record r;
    r.vendor = vendor;
    r.items = {std::string(vendor) + "\\CD-01\\" + vendor + "-CD-01.orv"};
    WriteRecord(std::string("Host/") + vendor + "/CD-01", r);
  }
  Open();
  // The texts sort as Sample(A-CD-01), Sample(B-CD-01), so index 1 is B.
  list_.Select(1);
  dialog_.OnCommand(kUninstallButton, 0);
  EXPECT_EQ(list_.CharacterCount(), 1);
  EXPECT_EQ(list_.ended_with, -1);
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_FALSE(Exists("Host/B"));

  list_.Select(0);
  dialog_.OnCommand(kUninstallButton, 0);
  EXPECT_EQ(list_.ended_with, kDialogAccepted);
  EXPECT_TRUE(Exists("Host/dropfig.bat"));
  EXPECT_FALSE(Exists("Host/A"));
  // OnDestroy ends with 0, overwriting the earlier kDialogAccepted.
  dialog_.OnDestroy();
  EXPECT_EQ(list_.ended_with, 0);
}

TEST_F(DialogTest, TheUninstallerStaysWhileARecordIsLeftListedOrNot) {
  // B stopped half-way in an earlier removal: its record is there, its .orv
  // file is not, so it is not listed. It can still be removed silently, and
  // needs the uninstaller for that.
  Record a, b;
  a.vendor = "A";
  a.items = {"A\\CD-01\\A-CD-01.orv"};
  b.vendor = "B";
  WriteRecord("Host/A/CD-01", a);
  // Without its .orv file B's record is not listed, but NoRecordLeft still finds it.
  WriteRecord("Host/B/CD-01", b, /*orv=*/false);
  scratch_.Write("Host/dropfig.exe", "exe");
  WriteShortcut();
  Open();
  ASSERT_EQ(list_.CharacterCount(), 1);
  list_.Select(0);
  dialog_.OnCommand(kUninstallButton, 0);
  EXPECT_FALSE(Exists("Host/A"));
  // The removal's own success message comes first, then the reason the uninstaller stays.
  EXPECT_EQ(Shown(), (std::vector<std::string>{texts::kRemoved, texts::kUninstallerStays}));
  EXPECT_EQ(list_.ended_with, kDialogCancelled);
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_TRUE(ShortcutExists());

  // With B's record gone, the empty list takes the uninstaller with it.
  std::filesystem::remove_all(scratch_.Native("Host/B"));
  // The first dialog has ended, so a fresh view and dialog over the same context stand for the
  // next run.
  TMemoryListView again;
  TListDialog next(context_, again);
  next.OnInitDialog();
  next.OnCommand(kUninstallButton, 0);
  EXPECT_EQ(again.ended_with, kDialogAccepted);
  EXPECT_TRUE(Exists("Host/dropfig.bat"));
  EXPECT_FALSE(ShortcutExists());
}

// After OnDestroy, RecordPath gives an empty string for the index that held a path.
TEST_F(DialogTest, DestroyDropsEveryItemsPath) {
  WriteRecord("Host/AB/CD-01", Record{});
  Open();
  ASSERT_EQ(dialog_.characters().RecordPath(0), scratch_.Path("Host/AB/CD-01/uinstall.ini"));
  dialog_.OnDestroy();
  EXPECT_EQ(dialog_.characters().RecordPath(0), "");
  EXPECT_EQ(list_.ended_with, 0);
}

TEST_F(DialogTest, SecondInstanceIsRefusedWithoutADialog) {
  bool existed = true;
  // Taking the named mutex first stands for another instance already running.
  auto held = platform::Current().system->CreateNamedMutex(kUninstallerMutex, &existed);
  ASSERT_TRUE(held);
  ASSERT_FALSE(existed);
  struct : TListDialogFrontEnd {
    void RunListDialog(TUninstallerContext& context) override { shown_over = &context; }
    TUninstallerContext* shown_over = nullptr;
  } front_end;
  // UninstallerMain returns 0 without calling RunListDialog and shows kAlreadyRunning with owner
  // 0, as no dialog window exists yet.
  EXPECT_EQ(UninstallerMain(context_, front_end), 0);
  EXPECT_EQ(front_end.shown_over, nullptr);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, texts::kAlreadyRunning);
  EXPECT_EQ(ui_.shown[0].owner, 0u);
  // Once the mutex is released, the front end is handed the same context.
  held.reset();
  EXPECT_EQ(UninstallerMain(context_, front_end), 0);
  EXPECT_EQ(front_end.shown_over, &context_);
}

}  // namespace
}  // namespace uninstaller
