// Answering another program's message box from an end-to-end test, with the
// test framework's checks of what the box says.
#pragma once

#include "platform/win32/windows_support.h"

#include <string>

namespace wintest {

/// Waits for a message box of process `process_id`, expects its caption and,
/// unless `text` is empty, its text; presses `button` and waits until the box
/// is gone. A missing box or a failed press is a fatal failure of the test.
void AnswerBox(DWORD process_id, const std::wstring& caption, const std::wstring& text,
               int button);

}  // namespace wintest
