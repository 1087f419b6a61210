// What the list dialog decides, message by message. The Windows program's
// dialog procedure (uninstaller/win32) turns window messages into these
// calls and does only what is about windows themselves (centring, focus).
#pragma once

#include <string_view>

#include "uninstaller/listview.h"

namespace uninstaller {

/// The dialog opens: it becomes the list dialog and the list is filled once
/// from the records two levels below the program's folder.
void OnInitDialog(ListDialogView& dialog, std::string_view program_path);

/// A command (button or list notification): what the dialog procedure
/// returns. Notifications of the list do nothing; Escape (IDCANCEL) does not
/// close the dialog, only the exit button does.
bool OnCommand(ListDialogView& dialog, int id, int notification);

/// The close command of the system menu ends the dialog; true when handled.
bool OnSysCommand(ListDialogView& dialog, bool close_command);

/// The dialog goes: the items' record paths are released.
void OnDestroy(ListDialogView& dialog);

/// The uninstall button: removes the selected character; once the list is
/// empty (also when it was empty from the start), deletes the uninstaller
/// and ends the dialog with kDialogAccepted.
void OnUninstallClicked(ListDialogView& dialog);

}  // namespace uninstaller
