#include "platform/posix/system.h"

namespace platform::posix {

int PosixSystem::RunProcess(std::string_view, int, bool) { return -1; }

}  // namespace platform::posix
