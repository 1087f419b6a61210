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

}  // namespace uninstaller
