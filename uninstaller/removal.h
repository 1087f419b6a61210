// The removal of one character: the host's consent, the deletion of the
// files its uninstall record lists, the sweep of leftover .exa files, and the
// removal of the record and of the folders that became empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace uninstaller {

enum class RemovalResult {
  Removed,     // record, item and emptied folders gone; host told
  Running,     // the host runs the character: nothing was touched
  Incomplete,  // a listed file resisted: the record and the item stay
};

/// Removes the character of list item `index` of the list dialog
/// (ListDialog). Shows its own messages.
RemovalResult RemoveCharacter(int index);

/// The folder the record's items are relative to, with a trailing
/// backslash: for Version exactly "0" the parent of the record's folder,
/// for any other value that parent's parent.
std::string BaseFolderOf(std::string_view record_path, std::string_view version);

// The folders met while deleting the items, distinct, in order of first
// appearance, each without a trailing backslash. Lives for one removal.
void InitFolderList();
/// Lists the folder of `file_path` unless it is listed already.
void AddFolder(std::string_view file_path);
/// Removes every listed folder that is empty at its turn, in listed order.
void RemoveListedFolders();
/// The number of folders listed, and the room the list has for them: 300 at
/// first, 100 more whenever an insertion fills it.
size_t FolderListCount();
size_t FolderListCapacity();

/// Deletes every .exa file at any depth below `folder` (no trailing
/// backslash), clearing the read-only attribute of every entry met on the
/// way. Symbolic links and junctions, the folder itself included, are
/// passed over: never entered, changed or deleted. Only names that are the
/// system's exactly and plain are followed (ListFolder), and no folder is
/// entered twice.
void DeleteExaFiles(std::string_view folder);

}  // namespace uninstaller
