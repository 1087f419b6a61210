// The list dialog of the Windows program: template 1 and its procedure,
// which turns window messages into the calls of uninstaller/dialog.h.
#pragma once

#include "platform/win32/windows_support.h"
#include "uninstaller/listview.h"

namespace uninstaller::win32 {

/// The list and the dialog's end, over the real dialog. Texts cross as
/// code page 932 converted explicitly, so they read the same whatever the
/// system's code page; the list box sorts them with the locale's rules.
class Win32ListDialogView : public ListDialogView {
 public:
  explicit Win32ListDialogView(HWND dialog) : dialog_(dialog) {}
  int AddString(int list_id, std::string_view text) override;
  void SetItemData(int list_id, int index, uintptr_t data) override;
  uintptr_t GetItemData(int list_id, int index) override;
  std::string GetText(int list_id, int index) override;
  int GetCount(int list_id) override;
  int GetCaretIndex(int list_id) override;
  bool IsSelected(int list_id, int index) override;
  void DeleteString(int list_id, int index) override;
  void EndDialog(int result) override;

 private:
  LRESULT Send(int list_id, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendDlgItemMessageW(dialog_, list_id, message, wparam, lparam);
  }
  HWND dialog_;
};

/// The procedure of dialog template 1.
INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace uninstaller::win32
