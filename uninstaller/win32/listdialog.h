// The list dialog of the Windows program: template 1 and its procedure,
// which turns window messages into the calls of uninstaller/dialog.h.
#pragma once

#include "platform/win32/windows_support.h"
#include "uninstaller/context.h"
#include "uninstaller/listview.h"

namespace uninstaller::win32 {

/// The list and the dialog's end, over the real dialog: its sorted list box
/// (control kCharacterList) and EndDialog. Texts cross as code page 932
/// converted explicitly, so they read the same whatever the system's code
/// page; the list box sorts them with the locale's rules.
class TWin32ListDialogView : public TListDialogView {
 public:
  explicit TWin32ListDialogView(HWND dialog) : dialog_(dialog) {}
  int AddCharacter(std::string_view text) override;
  std::string CharacterText(int index) override;
  int CharacterCount() override;
  int SelectedCharacter() override;
  void RemoveCharacterAt(int index) override;
  void EndDialog(int result) override;

 private:
  /// A message to the list box (SendDlgItemMessageW).
  LRESULT SendToList(UINT message, WPARAM wparam, LPARAM lparam);
  HWND dialog_;
};

/// The procedure of dialog template 1. The dialog's parameter (the last one
/// of DialogBoxParamW) is the TUninstallerContext it acts on.
INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace uninstaller::win32
