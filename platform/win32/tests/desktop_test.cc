// The host notification against real windows: a window of the host's class
// and title in this process reads the named block while it handles the
// message, as the host application does.
#include "platform/win32/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myutils/commcnst.h"
#include "platform/win32/windows_support.h"

namespace {

struct Received {
  UINT message;
  std::string block;
};
std::vector<Received> g_received;
LRESULT g_reply = 0;

/// Reads the block by name, the way a host does, while the message is handled.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message >= WM_CHARACTER_INSTALLED && message <= WM_CHARACTER_UNINSTALLED) {
    std::string text = "(no block)";
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kHostBlockName)) {
      if (auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))) {
        text = view;  // zero-terminated by the two bytes behind the text
        UnmapViewOfFile(view);
      }
      CloseHandle(mapping);
    }
    g_received.push_back({message, text});
    return g_reply;
  }
  return DefWindowProcW(window, message, w, l);
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    g_reply = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TfmActWin";
    RegisterClassW(&wc);  // already registered by an earlier test: fine
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
  }
  HWND Make(const wchar_t* title) {
    HWND window = CreateWindowExW(0, L"TfmActWin", title, WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) windows_.push_back(window);
    return window;
  }
  std::vector<HWND> windows_;
};

TEST_F(HostWindowTest, TheHostReadsTheCharacterWhileAnsweringAndTheBlockIsGoneAfterwards) {
  ASSERT_TRUE(Make(L"オルベラデスク"));
  ASSERT_TRUE(Make(L"オルベラデスク 2"));  // another title: not a host window
  g_reply = 1;
  EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "AB", "CD-01"), 1);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].message, 1032u);
  EXPECT_EQ(g_received[0].block, "AB|CD-01");
  HANDLE left = OpenFileMappingA(FILE_MAP_READ, FALSE, kHostBlockName);
  EXPECT_EQ(left, nullptr) << "the block outlived the call";
  if (left) CloseHandle(left);
}

TEST_F(HostWindowTest, EveryHostWindowAnswersAndTheAnswersAddUp) {
  ASSERT_TRUE(Make(L"オルベラデスク"));
  ASSERT_TRUE(Make(L"オルベラデスク"));
  g_reply = 1;
  EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "V", "T"), 2);
  g_reply = 0;
  EXPECT_EQ(NotifyHost(WM_CHARACTER_INSTALLED, "V", "T"), 0);
  ASSERT_EQ(g_received.size(), 4u);
  EXPECT_EQ(g_received[3].message, 1031u);
  EXPECT_EQ(g_received[3].block, "V|T");
}

TEST_F(HostWindowTest, AnExistingBlockOfThatNameIsWrittenAtItsStart) {
  ASSERT_TRUE(Make(L"オルベラデスク"));
  // Held open by someone else, longer than the new text.
  HANDLE held = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64,
                                   kHostBlockName);
  ASSERT_TRUE(held);
  NotifyHost(WM_CHARACTER_UNINSTALLED, "AB", "CD");
  CloseHandle(held);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].block, "AB|CD");
}

}  // namespace
