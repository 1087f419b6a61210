// What keeps a removal inside the character's folders: record items that
// would name something outside their base folder, and symbolic links or
// junctions, which a removal never passes through.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace uninstaller {

/// True when an [INSTALLEDFILE] item, appended to its base folder, could name
/// something outside that folder (CheckRelativePath finds kLeaves): a
/// leading "\" or "/", a colon anywhere (a drive letter, a stream name), a
/// component made of two or more dots (and blanks, which Windows drops from
/// the end of a name), or a broken double-byte character.
bool ItemLeavesBase(std::string_view item);

/// True when an item names nothing a removal may open: a component that is
/// a device name ("COM1", "con.txt"), or one that ends in a dot or a space,
/// which Windows would take for another name. Such an item counts as
/// absent: it is never opened or deleted, and does not keep the record.
bool ItemNamesNoFile(std::string_view item);

/// The key under which two full paths name the same file or folder: "/"
/// made "\", trailing separators dropped, letters folded as Windows folds
/// them (FoldCase).
std::string PathKey(std::string_view path);

/// True when the entry at path is a symbolic link or junction itself.
bool IsLink(std::string_view path);

/// Answers, for folders below the folder where records were found (the
/// uninstaller's folder, the root), whether they are reached from it without
/// passing a symbolic link or junction. Remembers the folders it found
/// plain, so a removal of many files asks the system once per folder.
class TLinkGuard {
 public:
  /// root: the folder two levels above the records, with its trailing
  /// backslash.
  explicit TLinkGuard(std::string root) : root_(std::move(root)) {}

  /// True when neither `folder` (a full path without a trailing backslash)
  /// nor any folder between the root and it is a link. The root itself is
  /// not examined: it is where the uninstaller runs, however it was reached.
  /// Every folder below it is, a base folder below it included. A folder not
  /// below the root is judged by itself alone. Each folder is asked about
  /// once per guard: a folder found plain answers for everything above it,
  /// so a call costs the length of `folder` however deep it lies.
  bool Plain(std::string_view folder);

 private:

  std::string root_;
  std::unordered_set<std::string> plain_;
};

}  // namespace uninstaller
