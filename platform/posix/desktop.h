// The desktop of the native programs: Linux has no windows of the host
// application, so nobody is ever messaged.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

class PosixDesktop : public Desktop {
 public:
  /// Nothing can read a block here: an empty placeholder, so that callers
  /// go on as with a block that nobody reads.
  std::unique_ptr<SharedBlock> PublishBlock(std::string_view name, std::string_view bytes,
                                            uint32_t size) override;
  /// No top-level windows.
  void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
  std::optional<std::string> WindowClassName(WindowHandle window) override;
  std::optional<std::string> WindowTitle(WindowHandle window) override;
  std::optional<intptr_t> SendToWindow(WindowHandle window, uint32_t message) override;
};

}  // namespace platform::posix
