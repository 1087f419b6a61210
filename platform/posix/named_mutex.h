// Named mutexes between processes of this backend, made of lock files.
//
// A mutex exists while some process holds it open, as on Windows. Each
// holder keeps a shared flock on `<folder>/mutex-<name>.lock`; a new opener
// tells whether it existed by trying an exclusive lock first. A second file,
// `.gate`, is locked around that test so two openers cannot both see
// "new" while one turns its exclusive lock into a shared one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::posix {

/// The file-name part for a mutex name: ASCII letters, digits, '-' and '_'
/// stay; every other byte is written as %XX, so no name can reach outside
/// the folder or collide with another.
std::string EncodeMutexName(std::string_view name);

/// Opens the mutex `name` with its lock files in `folder` (native). Null when
/// the lock files cannot be made.
std::unique_ptr<NamedMutex> OpenNamedMutex(const std::string& folder, std::string_view name,
                                           bool* already_existed);

}  // namespace platform::posix
