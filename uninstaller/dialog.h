// What the list dialog decides, message by message. The Windows program's
// dialog procedure (uninstaller/win32) turns window messages into these
// calls and does only what is about windows themselves (centring, focus);
// the console program calls them for what is typed.
#pragma once

#include "uninstaller/charlist.h"
#include "uninstaller/context.h"
#include "uninstaller/listview.h"

namespace uninstaller {

/// Control ids of dialog template 1.
inline constexpr int kUninstallButton = 101;
inline constexpr int kCharacterList = 102;
inline constexpr int kExitButton = 103;

/// One list dialog while it is open: its characters, shown by `view`, and
/// the program's context it acts on.
class TListDialog {
 public:
  TListDialog(TUninstallerContext& context, TListDialogView& view)
      : context_(context), characters_(view) {}

  /// The dialog opens: the list is filled once from the records two levels
  /// below the context's folder.
  void OnInitDialog();

  /// A command (button or list notification): what the dialog procedure
  /// returns. Notifications of the list do nothing; Escape (IDCANCEL) does
  /// not close the dialog, only the exit button does.
  bool OnCommand(int id, int notification);

  /// The close command of the system menu ends the dialog; true when handled.
  bool OnSysCommand(bool close_command);

  /// The dialog goes: the characters' record paths are dropped.
  void OnDestroy();

  /// The uninstall button: removes the selected character; once the list is
  /// empty (also when it was empty from the start), deletes the uninstaller
  /// and ends the dialog with kDialogAccepted, unless a record is still
  /// there (NoRecordLeft): then the uninstaller and its shortcut stay, a
  /// message says why, and the dialog ends with kDialogCancelled.
  void OnUninstallClicked();
  /// The exit button: ends the dialog with kDialogCancelled.
  void OnExitClicked();

  TCharacterList& characters() { return characters_; }

 private:
  TUninstallerContext& context_;
  TCharacterList characters_;
};

}  // namespace uninstaller
