// Window services of the Windows programs. The window procedures and dialogs
// live in the programs; what they share is here. Safe to include anywhere:
// it does not bring in <windows.h>.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

/// Where a window of the given size goes so that it stands in the middle of
/// a screen of the given size: each difference halved with C's division,
/// which truncates toward zero (an excess of 3 pixels gives -1).
struct Origin {
  int x = 0, y = 0;
  friend bool operator==(Origin, Origin) = default;
};
Origin CenteredOrigin(int width, int height, int screen_width, int screen_height);

/// Moves the window to the centre of the primary screen (not the work
/// area), keeping its size: SetWindowPos(HWND_TOP, SWP_SHOWWINDOW), so it
/// also comes to the top and is shown. A window whose left edge already
/// stands at the centred x is left alone, even when its y differs.
void CenterWindow(WindowHandle window);

}  // namespace platform::win32
