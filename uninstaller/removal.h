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
  kHostSilent,  // a host window gave no answer whether it runs it: nothing was touched
  kIncomplete,  // an item resisted or was refused: the record and the item stay
};

class TOtherClaims;

/// Removes the character listed at `index` of `list`, taking it off the list
/// once it is gone. The folders it met are left in `context.folders`. Shows
/// its own messages.
///
/// What the record lists is the writer's word, not the uninstaller's, so:
/// an item that leads out of the base folder is refused; one that names a
/// device counts as absent; another character's record, what another
/// record lists too and the uninstaller are kept, and named in the closing
/// message; the record itself goes only after every item was dealt with.
/// Any item refused or not deleted keeps the record and the list item
/// (kIncomplete), so that the removal can be repeated.
TRemovalResult RemoveCharacter(TUninstallerContext& context, TCharacterList& list, int index);

/// True when no uninstall record at all is left two levels below `folder`,
/// whether or not its .orv file exists: only then may the uninstaller go.
bool NoRecordLeft(const std::string& folder);

/// The folder the record's items are relative to, with a trailing
/// backslash: for Version exactly "0" the parent of the record's folder,
/// for any other value that parent's parent.
std::string BaseFolderOf(std::string_view record_path, std::string_view version);

/// Deletes every .exa file at any depth below `folder` (no trailing
/// backslash), clearing the read-only attribute of every entry met on the
/// way. Symbolic links and junctions, the folder itself included, are
/// passed over: never entered, changed or deleted. Only names that are the
/// system's exactly and plain are followed (ListFolder), and no folder is
/// entered twice. Names that are devices are never opened, and a file
/// `keep` claims (when given) stays.
void DeleteExaFiles(std::string_view folder, const TOtherClaims* keep = nullptr);

}  // namespace uninstaller
