/*
 * Turns a native path that does not exist into an existing one whose names differ only in ASCII
 * letter case, one component at a time from the deepest folder that exists. It keeps the listing
 * of a single folder, grouped by folded name and checked against that folder's stamp (device,
 * inode, modification time in nanoseconds). Resolve does an unlocked lstat first, so only missing
 * paths take the mutex. Created and Removed keep the cached listing in step with this process's
 * own changes.
 */
#include "platform/posix/case_index.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace platform::posix {
namespace {

// Only A to Z fold. Bytes 0x80 and above pass unchanged, so "A" matches "a" but non-ASCII letters
// match only themselves.
std::string FoldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

/// Splits an absolute path into its folder and last name ("/a/b" into "/a"
/// and "b", "/a" into "/" and "a"); false for "/" and relative paths.
bool Split(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of('/');
  // A trailing slash ("/a/") or a path with no slash gives false.
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Joining under "/" gives "/a", not "//a".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

CaseIndex& TheCaseIndex() {
  // One index is shared by every caller in the process; the mutex guards its cache.
  static CaseIndex index;
  return index;
}

std::optional<CaseIndex::FolderStamp> CaseIndex::StampOf(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  // Example: tv_sec 2 and tv_nsec 5 give 2000000005.
  return FolderStamp{static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino),
                     static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                         static_cast<unsigned long long>(st.st_mtim.tv_nsec)};
}

std::string CaseIndex::Resolve(const std::string& native) {
  struct stat st;
  // Any other error, such as EACCES or ENOTDIR, returns the path unchanged instead of searching.
  if (lstat(native.c_str(), &st) == 0 || errno != ENOENT) return native;
  return ResolveMissing(native);
}

std::string CaseIndex::ResolveMissing(const std::string& native) {
  std::lock_guard<std::mutex> lock(mutex_);
  return ResolveLocked(native);
}

std::string CaseIndex::ResolveLocked(const std::string& native) {
  // A trailing separator names the folder before it.
  if (native.size() > 1 && native.back() == '/')
    return ResolveLocked(native.substr(0, native.size() - 1)) + "/";
  std::string folder, name;
  if (!Split(native, &folder, &name)) return native;
  // The folder is looked up first, in its own letter case if need be.
  struct stat st;
  // When the folder is missing it is resolved first. If that finds nothing, the name cannot exist
  // either. If the exact name exists in the resolved folder, it is used without listing.
  if (lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return native;
    const std::string found = ResolveLocked(folder);
    if (found == folder) return native;  // nothing of it exists: nor does the rest
    folder = found;
    if (lstat(Join(folder, name).c_str(), &st) == 0) return Join(folder, name);
  }
  std::optional<std::string> match = Match(folder, name);
  // With no match the original name is kept, so the result can still name a file to create.
  return Join(folder, match ? *match : name);
}

std::optional<std::string> CaseIndex::Match(const std::string& folder, const std::string& name) {
  std::optional<FolderStamp> stamp = StampOf(folder);
  if (!stamp) return std::nullopt;
  // Only one folder is cached, so lookups that alternate between two folders list each one again.
  if (folder != folder_ || !(*stamp == stamp_)) {
    // The cache is cleared before opendir so that a failed open leaves no stale listing.
    folder_.clear();
    names_.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    while (dirent* entry = readdir(dir)) {
      const std::string_view entry_name = entry->d_name;
      if (entry_name == "." || entry_name == "..") continue;
      names_[FoldAscii(entry_name)].emplace_back(entry_name);
    }
    closedir(dir);
    folder_ = folder;
    stamp_ = *stamp;
  }
  auto at = names_.find(FoldAscii(name));
  // The list can be empty after Removed, or after Update's operator[] creates an entry.
  if (at == names_.end() || at->second.empty()) return std::nullopt;
  // Of names that differ only in case, the first in byte order, whatever
  // order the folder lists them in.
  return *std::min_element(at->second.begin(), at->second.end());
}

void CaseIndex::Created(const std::string& native) { Update(native, true); }

void CaseIndex::Removed(const std::string& native) { Update(native, false); }

void CaseIndex::Update(const std::string& native, bool created) {
  std::string folder, name;
  if (!Split(native, &folder, &name)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the cached folder's listing is kept in step; any other folder is listed again by Match.
  if (folder != folder_) return;
  std::optional<FolderStamp> stamp = StampOf(folder);
  if (!stamp) {
    // The folder is gone, so its cached listing is dropped.
    folder_.clear();
    return;
  }
  std::vector<std::string>& same_fold = names_[FoldAscii(name)];
  auto at = std::find(same_fold.begin(), same_fold.end(), name);
  // A name already in the list is not added twice.
  if (created && at == same_fold.end()) same_fold.push_back(name);
  if (!created && at != same_fold.end()) same_fold.erase(at);
  // The stamp is taken again so that this process's own change does not force a new listing.
  stamp_ = *stamp;
}

}  // namespace platform::posix
