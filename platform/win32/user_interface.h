// Message boxes. The texts come as Shift-JIS bytes and are shown through the
// wide API after an explicit code page 932 conversion, so they read the same
// on a Windows of any language.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32UserInterface : public UserInterface {
 public:
  /// MessageBoxW(owner, text, caption, flags) with both texts converted
  /// from code page 932.
  int ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                  unsigned flags) override;
};

}  // namespace platform::win32
