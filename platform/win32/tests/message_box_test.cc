// Message boxes as a person sees them: a watcher thread waits for the box
// the test thread opens, reads its caption and text as UTF-16, and presses
// a button, so the Shift-JIS conversion and the button ids are checked on
// the real window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "myutils/MyUtils.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/windows_support.h"

namespace {

namespace texts = wintest::texts;

/// What the watcher found on the box.
struct SeenBox {
  bool found = false;
  std::wstring caption, text;
  HWND owner = nullptr;
  std::vector<int> buttons;  // of IDOK, IDYES, IDNO, IDCANCEL, those present
};

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

BOOL CALLBACK TakeDialog(HWND window, LPARAM result) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (std::wstring_view(class_name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(result) = window;
  return FALSE;
}

/// The first visible dialog window of a thread, or null.
HWND FindDialogOf(DWORD thread_id) {
  HWND found = nullptr;
  EnumThreadWindows(thread_id, TakeDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

/// Awaits the message box of one thread, for at most ten seconds, reads it
/// and presses `button`.
class BoxWatcher {
 public:
  BoxWatcher(DWORD thread_id, int button)
      : thread_([this, thread_id, button] { Watch(thread_id, button); }) {}
  ~BoxWatcher() {
    if (thread_.joinable()) thread_.join();
  }
  /// Waits for the watcher to finish.
  SeenBox Seen() {
    thread_.join();
    return seen_;
  }

 private:
  void Watch(DWORD thread_id, int button) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HWND box = nullptr;
    while (!(box = FindDialogOf(thread_id)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!box) return;
    seen_.found = true;
    seen_.caption = WindowText(box);
    seen_.text = WindowText(GetDlgItem(box, 0xFFFF));  // the box's static text
    seen_.owner = GetWindow(box, GW_OWNER);
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
      if (GetDlgItem(box, id)) seen_.buttons.push_back(id);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  }

  SeenBox seen_;
  std::thread thread_;
};

// The boxes must read the same whatever the system's ANSI code page. CTest
// runs this suite once more under a Western locale (code page 1252) and
// names the code page it expects in ORVELA_EXPECT_ACP.
TEST(MessageBoxTest, RunsUnderTheCodePageItWasStartedFor) {
  char expected[16] = {};
  if (!GetEnvironmentVariableA("ORVELA_EXPECT_ACP", expected, sizeof expected))
    GTEST_SKIP() << "the system's own code page";
  EXPECT_EQ(GetACP(), std::stoul(expected));
}

TEST(MessageBoxTest, ErrorBoxShowsTheJapaneseTextAndCaption) {
  BoxWatcher watcher(GetCurrentThreadId(), IDOK);
  ShowError(texts::kCannotOpen);
  SeenBox box = watcher.Seen();
  ASSERT_TRUE(box.found) << "no message box appeared";
  EXPECT_EQ(box.caption, texts::kErrorCaptionWide);
  EXPECT_EQ(box.text, texts::kCannotOpenWide);
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

struct AskCase {
  unsigned flags;
  int pressed;
  std::vector<int> buttons;
};

class AskUserTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskUserTest, ReturnsTheButtonPressed) {
  const AskCase& c = GetParam();
  BoxWatcher watcher(GetCurrentThreadId(), c.pressed);
  int answer = AskUser(texts::kYoteihyou, c.flags);
  SeenBox box = watcher.Seen();
  ASSERT_TRUE(box.found) << "no message box appeared";
  EXPECT_EQ(answer, c.pressed);
  EXPECT_EQ(box.caption, texts::kConfirmCaptionWide);
  EXPECT_EQ(box.text, texts::kYoteihyouWide);
  EXPECT_EQ(box.buttons, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AskUserTest,
                         ::testing::Values(AskCase{MB_OK, IDOK, {IDOK}},
                                           AskCase{MB_YESNO, IDYES, {IDYES, IDNO}},
                                           AskCase{MB_YESNO, IDNO, {IDYES, IDNO}}));

TEST(MessageBoxTest, BoxIsOwnedByTheMessageOwner) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  SetMessageOwner(platform::win32::FromHwnd(owner));
  BoxWatcher watcher(GetCurrentThreadId(), IDOK);
  ShowError("owned");
  SeenBox box = watcher.Seen();
  SetMessageOwner(0);
  DestroyWindow(owner);
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.owner, owner);
  EXPECT_EQ(box.text, L"owned");
}

}  // namespace
