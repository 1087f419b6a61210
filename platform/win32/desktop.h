// Top-level windows and named shared memory, for talking to other
// applications' windows.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32Desktop : public Desktop {
 public:
  /// How long SendToWindow waits for one window's answer.
  static constexpr unsigned kAnswerTimeoutMs = 5000;

  /// CreateFileMappingA(INVALID_HANDLE_VALUE, no security attributes,
  /// PAGE_READWRITE, 0, size, name), MapViewOfFile(FILE_MAP_WRITE) of the
  /// whole block, the bytes copied, UnmapViewOfFile. The block's handle is
  /// closed when the object is destroyed.
  std::unique_ptr<SharedBlock> PublishBlock(std::string_view name, std::string_view bytes,
                                            uint32_t size) override;
  /// EnumWindows.
  void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
  /// Read through the wide API and converted to code page 932, so that a
  /// Japanese title compares alike whatever the system's ANSI code page is.
  std::optional<std::string> WindowClassName(WindowHandle window) override;
  std::optional<std::string> WindowTitle(WindowHandle window) override;
  /// SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG |
  /// SMTO_NORMAL, kAnswerTimeoutMs): a window the system takes for hung
  /// (it has not looked at its messages for some seconds) fails at once,
  /// any other after the timeout. The message numbers are above WM_USER
  /// with both parameters 0, so the wide call sends what SendMessageA would.
  std::optional<intptr_t> SendToWindow(WindowHandle window, uint32_t message) override;
};

}  // namespace platform::win32
