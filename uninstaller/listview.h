// The list dialog as the uninstaller's logic sees it: a sorted list box with
// item data, and the dialog's end. The Windows program implements it over the
// real dialog (uninstaller/win32); MemoryListView keeps the same list in
// memory for the console program, silent removal and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace uninstaller {

/// Control ids of dialog template 1.
inline constexpr int kUninstallButton = 101;
inline constexpr int kCharacterList = 102;
inline constexpr int kExitButton = 103;
/// Dialog results.
inline constexpr int kDialogAccepted = 6;   // IDYES: self-deletion started
inline constexpr int kDialogCancelled = 2;  // IDCANCEL

class ListDialogView {
 public:
  virtual ~ListDialogView() = default;
  /// LB_ADDSTRING on list `list_id`: inserts at the sorted position of the
  /// text and returns that position; negative on failure.
  virtual int AddString(int list_id, std::string_view text) = 0;
  /// LB_SETITEMDATA / LB_GETITEMDATA (0 for an index out of range).
  virtual void SetItemData(int list_id, int index, uintptr_t data) = 0;
  virtual uintptr_t GetItemData(int list_id, int index) = 0;
  /// LB_GETTEXT (empty for an index out of range).
  virtual std::string GetText(int list_id, int index) = 0;
  /// LB_GETCOUNT.
  virtual int GetCount(int list_id) = 0;
  /// LB_GETCARETINDEX: the item with the focus rectangle (0 when the list
  /// is empty or nothing had the focus yet).
  virtual int GetCaretIndex(int list_id) = 0;
  /// LB_GETSEL > 0.
  virtual bool IsSelected(int list_id, int index) = 0;
  /// LB_DELETESTRING.
  virtual void DeleteString(int list_id, int index) = 0;
  /// EndDialog.
  virtual void EndDialog(int result) = 0;
};

}  // namespace uninstaller
