/*
 * Answers a message box shown by another process from a test, with checks on its caption and text.
 */
#include "platform/win32/tests/boxes.h"

#include <gtest/gtest.h>

#include "platform/win32/tests/ui_driver.h"

namespace wintest {

void AnswerBox(DWORD process_id, const std::wstring& caption, const std::wstring& text,
               int button) {
  HWND box = ui::WaitForWindow(ui::MessageBoxOf(process_id));
  ASSERT_NE(box, nullptr) << "no message box; expected " << ui::Utf8(text);
  // If the caption is wrong, the failure message shows the box's text to identify it.
  EXPECT_EQ(ui::Text(box), caption) << ui::Utf8(ui::MessageText(box));
  if (!text.empty()) {
    EXPECT_EQ(ui::MessageText(box), text);
  }
  ASSERT_TRUE(ui::Press(box, button));
  ASSERT_TRUE(ui::WaitForWindowGone(box));
}

}  // namespace wintest
