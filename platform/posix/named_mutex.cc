#include "platform/posix/system.h"

namespace platform::posix {

std::unique_ptr<NamedMutex> PosixSystem::CreateNamedMutex(std::string_view, bool* already_existed) {
  if (already_existed) *already_existed = false;
  return nullptr;
}

}  // namespace platform::posix
