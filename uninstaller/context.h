// What the uninstaller acts on while it runs, beyond the system's services:
// made once by the program's entry and handed to the routines that use it.
#pragma once

#include <string>

#include "uninstaller/folderlist.h"
#include "uninstaller/selfdelete.h"

namespace uninstaller {

struct TUninstallerContext {
  /// The folder searched for uninstall records (two levels below it), with
  /// a trailing backslash.
  std::string folder;
  /// How the uninstaller goes once no character is left.
  TSelfDeletion self_deletion;
  /// The folders the latest removal met.
  TFolderList folders;
};

}  // namespace uninstaller
