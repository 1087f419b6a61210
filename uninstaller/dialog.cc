#include "uninstaller/dialog.h"

#include "myutils/MyUtils.h"
#include "uninstaller/charlist.h"
#include "uninstaller/removal.h"
#include "uninstaller/selfdelete.h"

namespace uninstaller {

void OnInitDialog(ListDialogView& dialog, std::string_view program_path) {
  ListDialog = &dialog;
  ScanForRecords(FileDirWithSlash(program_path), kCharacterList, 0);
}

bool OnCommand(ListDialogView& dialog, int id, int notification) {
  // Selection changes and double clicks in the list.
  if (notification != 0) return true;
  switch (id) {
    case kUninstallButton:
      OnUninstallClicked(dialog);
      return true;
    case kExitButton:
      dialog.EndDialog(kDialogCancelled);
      return true;
    default:
      return false;
  }
}

bool OnSysCommand(ListDialogView& dialog, bool close_command) {
  if (!close_command) return false;
  dialog.EndDialog(kDialogCancelled);
  return true;
}

void OnDestroy(ListDialogView& dialog) {
  FreeAllItemData();
  dialog.EndDialog(0);
  if (ListDialog == &dialog) ListDialog = nullptr;
}

void OnUninstallClicked(ListDialogView& dialog) {
  int index = GetSelectedIndex(dialog, kCharacterList);
  if (index != -1) RemoveCharacter(index);
  if (GetItemCount(dialog, kCharacterList) == 0) {
    SelfDelete();
    dialog.EndDialog(kDialogAccepted);
  }
}

}  // namespace uninstaller
