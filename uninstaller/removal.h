// The removal of one character: the host's consent, the deletion of the
// files its uninstall record lists, the sweep of leftover .exa files, and the
// removal of the record and of the folders that became empty.
#pragma once

#include <string>
#include <string_view>

#include "uninstaller/charlist.h"
#include "uninstaller/context.h"

namespace uninstaller {

enum class TRemovalResult {
  kRemoved,     // record, item and emptied folders gone; host told
  kRunning,     // the host runs the character: nothing was touched
  kIncomplete,  // a listed file resisted: the record and the item stay
};

/// Removes the character listed at `index` of `list`, taking it off the list
/// once it is gone. The folders it met are left in `context.folders`. Shows
/// its own messages.
TRemovalResult RemoveCharacter(TUninstallerContext& context, TCharacterList& list, int index);

/// The folder the record's items are relative to, with a trailing
/// backslash: for Version exactly "0" the parent of the record's folder,
/// for any other value that parent's parent.
std::string BaseFolderOf(std::string_view record_path, std::string_view version);

/// Deletes every .exa file at any depth below `folder` (no trailing
/// backslash), clearing the read-only attribute of every entry met on the
/// way. Symbolic links and junctions, the folder itself included, are
/// passed over: never entered, changed or deleted. Only names that are the
/// system's exactly and plain are followed (ListFolder), and no folder is
/// entered twice.
void DeleteExaFiles(std::string_view folder);

}  // namespace uninstaller
