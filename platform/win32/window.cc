/*
 * Computes a centred origin by halving the room left on the primary screen, and moves a window
 * there with SetWindowPos unless its left edge already stands at that x.
 */
#include "platform/win32/window.h"

#include "platform/win32/windows_support.h"

namespace platform::win32 {

Origin CenteredOrigin(int width, int height, int screen_width, int screen_height) {
  return {(screen_width - width) / 2, (screen_height - height) / 2};
}

void CenterWindow(WindowHandle window) {
  HWND hwnd = ToHwnd(window);
  RECT rect;
  // A handle that names no window makes GetWindowRect fail, and nothing is moved.
  if (!GetWindowRect(hwnd, &rect)) return;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  Origin origin = CenteredOrigin(width, height, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN));
  if (origin.x == rect.left) return;
  SetWindowPos(hwnd, HWND_TOP, origin.x, origin.y, width, height, SWP_SHOWWINDOW);
}

}  // namespace platform::win32
