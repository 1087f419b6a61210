/*
 * Builds process-shared named mutexes from flock locks on two files per name. OpenNamedMutex locks
 * the .gate file exclusively, then probes the .lock file with a non-blocking exclusive lock to
 * learn whether any holder exists. It then settles on a shared lock, which the returned
 * LockFileMutex keeps for its lifetime. The gate descriptor is dropped when the call returns.
 */
#include "platform/posix/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

#include "platform/posix/fd.h"
#include "platform/posix/system.h"
#include "platform/posix/temp_folder.h"

namespace platform::posix {
namespace {

class LockFileMutex : public NamedMutex {
 public:
  explicit LockFileMutex(ScopedFd lock) : lock_(std::move(lock)) {}
  // Closing the descriptor releases the lock.

 private:
  ScopedFd lock_;
};

// Retries when a signal interrupts flock. On other failures errno is left as flock set it, and the
// caller reads it.
bool Lock(int fd, int operation) {
  while (flock(fd, operation) != 0)
    if (errno != EINTR) return false;
  return true;
}

ScopedFd OpenLockFile(const std::string& path) {
  // O_NOFOLLOW refuses a symlink as the last component, mode 0600 keeps new files to their owner,
  // and O_CLOEXEC keeps the locks out of spawned children.
  return ScopedFd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

}  // namespace

std::string EncodeMutexName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '_') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

std::unique_ptr<NamedMutex> OpenNamedMutex(const std::string& folder, std::string_view name,
                                           bool* already_existed) {
  const std::string base = folder + "/mutex-" + EncodeMutexName(name);
  ScopedFd gate = OpenLockFile(base + ".gate");
  ScopedFd lock = OpenLockFile(base + ".lock");
  if (!gate.ok() || !lock.ok() || !Lock(gate.get(), LOCK_EX)) return nullptr;

  // Nobody else holds the lock file when an exclusive lock is granted.
  const bool existed = !Lock(lock.get(), LOCK_EX | LOCK_NB);
  // EWOULDBLOCK means a shared lock is held elsewhere; any other error is a failure.
  if (existed && errno != EWOULDBLOCK) return nullptr;
  // Every holder keeps a shared lock; exclusive locks live only under the gate.
  if (!Lock(lock.get(), LOCK_SH)) return nullptr;
  if (already_existed) *already_existed = existed;
  return std::make_unique<LockFileMutex>(std::move(lock));
}

std::unique_ptr<NamedMutex> PosixSystem::CreateNamedMutex(std::string_view name,
                                                          bool* already_existed) {
  std::optional<std::string> folder = UserTempFolder();
  if (!folder) return nullptr;
  return OpenNamedMutex(*folder, name, already_existed);
}

}  // namespace platform::posix
