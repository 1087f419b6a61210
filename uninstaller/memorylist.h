// The list dialog kept in memory: for the console program, silent removal and
// the tests. Items are sorted as a sorted list box sorts them, by their texts
// compared without regard to letter case (here: the platform's ANSI
// lower-casing, then byte order; the real list box compares with the
// locale's rules, which may order some Japanese texts differently).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstaller/listview.h"

namespace uninstaller {

class MemoryListView : public ListDialogView {
 public:
  struct Item {
    std::string text;
    uintptr_t data = 0;
  };

  int AddString(int list_id, std::string_view text) override;
  void SetItemData(int list_id, int index, uintptr_t data) override;
  uintptr_t GetItemData(int list_id, int index) override;
  std::string GetText(int list_id, int index) override;
  int GetCount(int list_id) override;
  int GetCaretIndex(int list_id) override;
  bool IsSelected(int list_id, int index) override;
  void DeleteString(int list_id, int index) override;
  void EndDialog(int result) override { ended_with = result; }

  /// Selects one item (a click on it): it gets the caret and the selection.
  /// -1 clears the selection and leaves the caret.
  void Select(int index);

  const std::vector<Item>& items() const { return items_; }
  /// The result EndDialog was called with; -1 while the dialog is open.
  int ended_with = -1;

 private:
  bool InRange(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

  std::vector<Item> items_;
  int caret_ = 0;
  int selected_ = -1;
};

}  // namespace uninstaller
