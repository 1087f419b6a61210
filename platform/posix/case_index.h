// Names matched as Wine matches them on a Linux file system: a path that
// does not exist exactly is looked for component by component, each
// component against its folder's entries without regard to ASCII letter
// case ("AB-CD-01.ORV" finds "ab-cd-01.orv").
//
// Cost: a path that exists exactly costs one lstat. Otherwise the folder of
// the first component that is missing is listed once and its names are kept
// (one folder at a time), valid while the folder's modification time and
// identity are unchanged; the backend's own creations and deletions in that
// folder update the kept names instead of dropping them, so that creating
// many files in one folder does not list it again for each of them. As with
// any cache validated by a modification time, a change made by another
// process within the same tick of the file system's clock as the listing
// (a few milliseconds) goes unseen until the folder changes again.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::posix {

class CaseIndex {
 public:
  /// The native path that `native` (an absolute UTF-8 path) finds: itself
  /// when something is there, or when what is missing is not a missing
  /// entry (a component that is no folder); else the path with every
  /// component that exists in another letter case spelt as it is on disk,
  /// up to the first one that does not exist at all.
  std::string Resolve(const std::string& native);
  /// Resolve for a path just found missing (ENOENT): spares the first lstat.
  std::string ResolveMissing(const std::string& native);

  /// The backend made or removed the entry at `native` (a resolved path):
  /// the kept names follow.
  void Created(const std::string& native);
  void Removed(const std::string& native);

 private:
  struct FolderStamp {
    unsigned long long device = 0, inode = 0, mtime_ns = 0;
    friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
  };
  std::string ResolveLocked(const std::string& native);
  /// The name in `folder` that `name` finds in another letter case.
  std::optional<std::string> Match(const std::string& folder, const std::string& name);
  static std::optional<FolderStamp> StampOf(const std::string& folder);
  void Update(const std::string& native, bool created);

  std::mutex mutex_;
  std::string folder_;  // the folder whose names are kept; empty: none
  FolderStamp stamp_;
  /// Folded name -> the names on disk that fold to it.
  std::unordered_map<std::string, std::vector<std::string>> names_;
};

/// The backend's one index.
CaseIndex& TheCaseIndex();

}  // namespace platform::posix
