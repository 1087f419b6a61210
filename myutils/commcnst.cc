#include "myutils/commcnst.h"

#include <string>

#include "platform/platform.h"

namespace {

bool IsHostWindow(platform::Desktop& desktop, platform::WindowHandle window) {
  std::optional<std::string> class_name = desktop.WindowClassName(window);
  if (!class_name || *class_name != kHostWindowClass) return false;
  std::optional<std::string> title = desktop.WindowTitle(window);
  return title && *title == kHostWindowTitle;
}

}  // namespace

int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type) {
  platform::Desktop& desktop = *platform::Current().desktop;
  std::string text;
  text.reserve(vendor.size() + 1 + type.size());
  text.append(vendor).append("|").append(type);

  std::unique_ptr<platform::SharedBlock> block =
      desktop.PublishBlock(kHostBlockName, text, static_cast<uint32_t>(text.size() + 2));
  if (!block) return 0;

  // Summed as unsigned, so that an overflow wraps instead of being undefined.
  uint32_t sum = 0;
  desktop.EnumTopLevelWindows([&](platform::WindowHandle window) {
    if (IsHostWindow(desktop, window))
      sum += static_cast<uint32_t>(desktop.SendToWindow(window, message));
  });
  return static_cast<int32_t>(sum);
}
