// Window centring: the arithmetic over a table, and a real window moved on
// the virtual screen.
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include "platform/win32/windows_support.h"

namespace {

using platform::win32::CenteredOrigin;
using platform::win32::CenterWindow;
using platform::win32::FromHwnd;
using platform::win32::Origin;

// Each expected origin is half the difference: 1024-400=624 gives 312, and 768-300=468 gives 234.
TEST(CenteredOriginTest, HalvesTheDifferenceTruncatingTowardZero) {
  struct Case {
    int width, height, screen_width, screen_height;
    Origin expected;
  } cases[] = {
      {400, 300, 1024, 768, {312, 234}},
      {401, 301, 1024, 768, {311, 233}},      // odd room: the half rounds down
      {1027, 771, 1024, 768, {-1, -1}},       // 3 pixels too wide: -3/2 is -1
      {1025, 768, 1024, 768, {0, 0}},         // -1/2 is 0
      {2048, 1536, 1024, 768, {-512, -384}},
      {0, 0, 1024, 768, {512, 384}},
  };
  // The size goes into the failure message, so a failing row can be told from the others.
  for (const Case& c : cases)
    EXPECT_EQ(CenteredOrigin(c.width, c.height, c.screen_width, c.screen_height), c.expected)
        << c.width << "x" << c.height;
}

// Holds one popup window per test and destroys it in TearDown, whether the test passed or not.
class CenterWindowTest : public ::testing::Test {
 protected:
  HWND Make(int x, int y, int width, int height) {
    // A STATIC window needs no class registration, and WS_POPUP without WS_VISIBLE makes it start
    // hidden.
    window_ = CreateWindowExW(0, L"STATIC", L"centred", WS_POPUP, x, y, width, height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    return window_;
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
  }
  static RECT RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }

  HWND window_ = nullptr;
};

TEST_F(CenterWindowTest, MovesToTheScreenCentreKeepingSizeAndShows) {
  HWND window = Make(5, 7, 200, 101);
  ASSERT_NE(window, nullptr);
  // Hidden at first, so the visible check at the end shows that CenterWindow itself showed it.
  ASSERT_FALSE(IsWindowVisible(window));
  CenterWindow(FromHwnd(window));
  RECT rect = RectOf(window);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  // The same C division as CenteredOrigin, so odd room rounds the same way.
  EXPECT_EQ(rect.left, (screen_width - 200) / 2);
  EXPECT_EQ(rect.top, (screen_height - 101) / 2);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_EQ(rect.bottom - rect.top, 101);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(CenterWindowTest, WindowAlreadyAtTheCentredLeftEdgeIsNotTouched) {
  // The left edge is placed at the centred x, the case that CenterWindow leaves untouched.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - 200) / 2;
  HWND window = Make(x, 3, 200, 100);
  ASSERT_NE(window, nullptr);
  CenterWindow(FromHwnd(window));
  RECT rect = RectOf(window);
  EXPECT_EQ(rect.left, x);
  EXPECT_EQ(rect.top, 3) << "y is left as it was";
  EXPECT_FALSE(IsWindowVisible(window)) << "not shown either";
}

TEST_F(CenterWindowTest, WiderThanTheScreenByAnOddExcess) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  // Three pixels too wide: -3/2 truncates to -1, and the size stays larger than the screen.
  HWND window = Make(0, 0, screen_width + 3, 50);
  ASSERT_NE(window, nullptr);
  CenterWindow(FromHwnd(window));
  EXPECT_EQ(RectOf(window).left, -1);
  // The width is read again after the move, to show that it was kept.
  EXPECT_EQ(RectOf(window).right - RectOf(window).left, screen_width + 3);
}

}  // namespace
