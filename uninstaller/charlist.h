// The character list: the search for uninstall records two folder levels
// below a folder, and the listed characters with the records they stand for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uninstaller/listview.h"

namespace uninstaller {

/// The list dialog's characters: the view that shows them and, item for
/// item in the view's order, the full path of the uninstall record each one
/// stands for.
class TCharacterList {
 public:
  explicit TCharacterList(TListDialogView& view) : view_(view) {}

  /// Lists a character's text at its sorted place, with its record's path.
  void Add(std::string_view text, std::string record_path);
  /// How many characters are listed.
  int Count() { return view_.CharacterCount(); }
  /// The selected character; -1 when none is.
  int Selected() { return view_.SelectedCharacter(); }
  /// The record path of the character at `index`; empty for an index out of
  /// range and after ForgetRecords.
  std::string RecordPath(int index) const;
  /// Takes the character at `index` off the list, its record path with it.
  void Remove(int index);
  /// Drops every record path; the view's items stay (the dialog is going).
  void ForgetRecords() { record_paths_.clear(); }

  TListDialogView& view() { return view_; }

 private:
  TListDialogView& view_;
  std::vector<std::string> record_paths_;
};

/// Lists every uninstall record found below `folder` (ending with a
/// backslash): a file named "uinstall.ini" (any letter case) exactly two
/// folder levels below it. Folders on the third level are enumerated but
/// nothing in them is used. Folders that cannot be read, symbolic links and
/// junctions, and names that are not the system's exactly or not plain
/// (ListFolder) are passed over.
void ScanForRecords(TCharacterList& list, const std::string& folder);

/// Calls `found` with the full path of every uninstall record that
/// ScanForRecords would consider (before the .orv rule), in the same order.
void ForEachRecord(const std::string& folder,
                   const std::function<void(const std::string&)>& found);

/// Lists one record when its character definition file
/// "<record folder><Vendor>-<Type>.orv" exists. Leaves the profile routines
/// at [options] of the record. Always 1.
int AddCharacterEntry(TCharacterList& list, const std::string& record_path);

/// The item text "AppName(Vendor-Type)", cut to 1,023 bytes as a
/// 1,024-byte formatting buffer cuts it.
std::string CharacterItemText(std::string_view app_name, std::string_view vendor,
                              std::string_view type);

}  // namespace uninstaller
