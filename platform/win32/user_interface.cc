/*
 * Converts both Shift-JIS texts to UTF-16 with code page 932 and passes them to MessageBoxW,
 * returning its result unchanged.
 */
#include "platform/win32/user_interface.h"

#include "platform/win32/windows_support.h"

namespace platform::win32 {

int Win32UserInterface::ShowMessage(WindowHandle owner, std::string_view text,
                                    std::string_view caption, unsigned flags) {
  std::wstring wide_text = ToWide(text, kShiftJis);
  std::wstring wide_caption = ToWide(caption, kShiftJis);
  return MessageBoxW(ToHwnd(owner), wide_text.c_str(), wide_caption.c_str(), flags);
}

}  // namespace platform::win32
