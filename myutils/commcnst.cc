#include "myutils/commcnst.h"

#include <string>
#include <utility>

#include "platform/platform.h"

namespace {

bool IsHostWindow(platform::Desktop& desktop, platform::WindowHandle window) {
  std::optional<std::string> class_name = desktop.WindowClassName(window);
  if (!class_name || *class_name != kHostWindowClass) return false;
  std::optional<std::string> title = desktop.WindowTitle(window);
  return title && *title == kHostWindowTitle;
}

/// Publishes the block and sends `message` to every host window while it
/// exists: the sum of the answers that came, and whether every window gave
/// one (false only when a host window was sent the message and gave none).
std::pair<int32_t, bool> SendToHosts(uint32_t message, std::string_view vendor,
                                     std::string_view type) {
  platform::Desktop& desktop = *platform::Current().desktop;
  std::string text;
  text.reserve(vendor.size() + 1 + type.size());
  text.append(vendor).append("|").append(type);

  std::unique_ptr<platform::SharedBlock> block =
      desktop.PublishBlock(kHostBlockName, text, static_cast<uint32_t>(text.size() + 2));
  if (!block) return {0, true};

  // Summed as unsigned, so that an overflow wraps instead of being undefined.
  uint32_t sum = 0;
  bool all_answered = true;
  desktop.EnumTopLevelWindows([&](platform::WindowHandle window) {
    if (!IsHostWindow(desktop, window)) return;
    if (std::optional<intptr_t> answer = desktop.SendToWindow(window, message))
      sum += static_cast<uint32_t>(*answer);
    else
      all_answered = false;
  });
  return {static_cast<int32_t>(sum), all_answered};
}

}  // namespace

int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type) {
  return SendToHosts(message, vendor, type).first;
}

std::optional<int32_t> AskHost(uint32_t message, std::string_view vendor, std::string_view type) {
  auto [sum, all_answered] = SendToHosts(message, vendor, type);
  if (!all_answered) return std::nullopt;
  return sum;
}
