#include "uninstaller/dialog.h"

#include "myutils/MyUtils.h"

#include "uninstaller/removal.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/texts.h"

namespace uninstaller {

void TListDialog::OnInitDialog() { ScanForRecords(characters_, context_.folder); }

bool TListDialog::OnCommand(int id, int notification) {
  // Selection changes and double clicks in the list.
  if (notification != 0) return true;
  switch (id) {
    case kUninstallButton:
      OnUninstallClicked();
      return true;
    case kExitButton:
      OnExitClicked();
      return true;
    default:
      return false;
  }
}

bool TListDialog::OnSysCommand(bool close_command) {
  if (!close_command) return false;
  characters_.view().EndDialog(kDialogCancelled);
  return true;
}

void TListDialog::OnDestroy() {
  characters_.ForgetRecords();
  characters_.view().EndDialog(0);
}

void TListDialog::OnUninstallClicked() {
  int index = characters_.Selected();
  if (index != -1) RemoveCharacter(context_, characters_, index);
  if (characters_.Count() != 0) return;
  // Nothing listed, but a record without its .orv file (a removal that
  // stopped half-way) still needs the uninstaller: it stays, and says so.
  if (!NoRecordLeft(context_.folder)) {
    AskUser(texts::kUninstallerStays, platform::kMbOk);
    characters_.view().EndDialog(kDialogCancelled);
    return;
  }
  SelfDelete(context_.self_deletion);
  characters_.view().EndDialog(kDialogAccepted);
}

void TListDialog::OnExitClicked() { characters_.view().EndDialog(kDialogCancelled); }

}  // namespace uninstaller
