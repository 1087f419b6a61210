/*
 * Stands in for a host desktop that has no windows: enumeration visits nothing, window lookups
 * give nullopt, and sends report a result of 0.
 */
#include "platform/posix/desktop.h"

namespace platform::posix {

std::unique_ptr<SharedBlock> PosixDesktop::PublishBlock(std::string_view, std::string_view bytes,
                                                        uint32_t size) {
  // A size below the byte count is refused with nullptr; otherwise an empty block is returned.
  if (size < bytes.size()) return nullptr;
  return std::make_unique<SharedBlock>();
}

void PosixDesktop::EnumTopLevelWindows(const std::function<void(WindowHandle)>&) {}

std::optional<std::string> PosixDesktop::WindowClassName(WindowHandle) { return std::nullopt; }

std::optional<std::string> PosixDesktop::WindowTitle(WindowHandle) { return std::nullopt; }

std::optional<intptr_t> PosixDesktop::SendToWindow(WindowHandle, uint32_t) { return 0; }

}  // namespace platform::posix
