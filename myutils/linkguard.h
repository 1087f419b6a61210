// Whether a folder below a root is reached from it without passing through a
// symbolic link or junction: what a run that writes below a folder it was
// given checks before it writes, so that nothing lands where a link planted
// below that folder points. The root itself is the caller's choice (a user's
// or the registry's) and is not examined.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

/// True when the entry at path is a symbolic link or junction itself.
bool IsLink(std::string_view path);

/// Each folder is asked of the system once: a folder found plain (or not
/// there yet, which a run makes plain) is remembered under its FoldCase key,
/// and a question about a folder whose parent is known stops there, so a
/// question costs the same at any depth. A name is asked of its folder's
/// listing, read once: a folder that holds no link at all answers for every
/// name in it, so the files of a folder cost one listing, not one question
/// each; a folder that is not there answers for every name in it too. Only
/// in a folder that holds a link, or is there and cannot be read, is the
/// name itself asked.
class TLinkGuard {
 public:
  /// root: a full path; "\" or "/" separators, with or without a trailing
  /// one.
  explicit TLinkGuard(std::string_view root);

  /// The first link (from the root down) among the folders below the root
  /// down to `path`, `path` included; nullopt when there is none. `path` is
  /// a full path at or below the root (a file or a folder; a trailing
  /// separator is ignored). A path not below the root is judged by itself
  /// alone.
  std::optional<std::string> FirstLink(std::string_view path);
  /// True when there is no link on the way to `path` (FirstLink finds none).
  bool Plain(std::string_view path) { return !FirstLink(path); }

  /// True when `path` lies at or below the root, letter case aside.
  bool Below(std::string_view path) const;

 private:
  std::string root_;      // "\" separators, without a trailing one
  std::string root_key_;  // FoldCase(root_)
  std::unordered_set<std::string> plain_;  // FoldCase keys of folders found plain
  /// FoldCase keys of folders listed: true when the listing held no link.
  std::unordered_map<std::string, bool> without_links_;

  /// True when `path` (below `folder`, whose key is `folder_key`) is a link.
  bool IsLinkIn(const std::string& folder, const std::string& folder_key, const std::string& path);
};
