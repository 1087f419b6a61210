// The list dialog kept in memory: for the console program, silent removal and
// the tests. Items are sorted as a sorted list box sorts them, by their texts
// compared without regard to letter case (here: the platform's ANSI
// lower-casing, then byte order; the real list box compares with the
// locale's rules, which may order some Japanese texts differently).
#pragma once

#include <string>
#include <vector>

#include "uninstaller/listview.h"

namespace uninstaller {

class TMemoryListView : public TListDialogView {
 public:
  int AddCharacter(std::string_view text) override;
  std::string CharacterText(int index) override;
  int CharacterCount() override { return static_cast<int>(texts_.size()); }
  int SelectedCharacter() override;
  void RemoveCharacterAt(int index) override;
  void EndDialog(int result) override { ended_with = result; }

  /// Selects one item (a click on it): it gets the focus and the selection.
  /// -1 clears the selection and leaves the focus where it was.
  void Select(int index);

  /// The texts listed, in their order.
  const std::vector<std::string>& texts() const { return texts_; }
  /// The result EndDialog was called with; -1 while the dialog is open.
  int ended_with = -1;

 private:
  bool InRange(int index) const { return index >= 0 && index < static_cast<int>(texts_.size()); }

  std::vector<std::string> texts_;
  int focus_ = 0;  // as a list box's caret: 0 before anything had the focus
  int selected_ = -1;
};

}  // namespace uninstaller
