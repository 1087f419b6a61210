/*
 * Chooses and checks the user's private temporary folder. IsPrivateFolder is the one test.
 * PrivateTempFolder reuses the per-user folder or falls back to a fresh one, and UserTempFolder
 * caches that choice for the process.
 */
#include "platform/posix/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace platform::posix {
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

std::optional<std::string> PrivateTempFolder(const std::string& parent) {
  std::string base = parent + "/orvela-" + std::to_string(geteuid());
  // mkdir fails harmlessly when the name is taken; the check below decides.
  mkdir(base.c_str(), 0700);
  if (IsPrivateFolder(base)) return base;
  std::string fresh = base + "-XXXXXX";
  if (!mkdtemp(fresh.data())) return std::nullopt;
  return fresh;
}

std::optional<std::string> UserTempFolder() {
  static std::mutex lock;
  static std::string chosen;
  // The lock makes concurrent first calls agree on a single folder and keeps the cached string
  // from being rewritten while it is read.
  std::lock_guard<std::mutex> guard(lock);
  if (chosen.empty() || !IsPrivateFolder(chosen)) {
    const char* tmpdir = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::optional<std::string> folder = PrivateTempFolder(tmpdir && *tmpdir ? tmpdir : "/tmp");
    if (!folder) return std::nullopt;
    chosen = *folder;
  }
  return chosen;
}

}  // namespace platform::posix
