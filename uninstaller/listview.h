// The list dialog as the uninstaller's logic sees it: the characters it
// lists, sorted by their texts, the one the person selected, and the
// dialog's end. The Windows program implements it over the real dialog
// (uninstaller/win32); TMemoryListView keeps the same list in memory for the
// console program, silent removal and the tests.
//
// The view shows texts only. What each listed character stands for (its
// uninstall record) is kept beside it by the dialog's state (TCharacterList).
#pragma once

#include <string>
#include <string_view>

namespace uninstaller {

/// How the list dialog ended.
inline constexpr int kDialogAccepted = 6;   // the uninstaller is going
inline constexpr int kDialogCancelled = 2;  // the person closed it

class TListDialogView {
 public:
  virtual ~TListDialogView() = default;
  /// Shows a character's text at its sorted place (letter case aside) and
  /// returns that place, 0 for the first; negative when it was not shown.
  virtual int AddCharacter(std::string_view text) = 0;
  /// The text shown at `index`; empty for an index out of range.
  virtual std::string CharacterText(int index) = 0;
  /// How many characters are listed.
  virtual int CharacterCount() = 0;
  /// The character the person selected: the one that has the focus, when it
  /// is also selected; -1 otherwise.
  virtual int SelectedCharacter() = 0;
  /// Takes the character at `index` off the list; those after it move up
  /// one place. Nothing happens for an index out of range.
  virtual void RemoveCharacterAt(int index) = 0;
  /// Ends the dialog with `result`.
  virtual void EndDialog(int result) = 0;
};

}  // namespace uninstaller
