// The character list: the search for uninstall records two folder levels
// below the uninstaller's folder, and the list items that describe them.
//
// Each item's text is "AppName(Vendor-Type)"; its data is a heap copy of the
// record's full path, owned by the item: DeleteListItem and FreeAllItemData
// release it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "uninstaller/listview.h"

namespace uninstaller {

/// The list dialog while it is open (set when it initialises); the routines
/// that take no dialog use it.
extern ListDialogView* ListDialog;

/// Lists every uninstall record found below `folder` (ending with a
/// backslash): a file named "uinstall.ini" (any letter case) exactly two
/// folder levels below the first call's folder. The first call passes depth
/// 0. Folders on the third level are enumerated but nothing in them is used.
/// Folders that cannot be read, symbolic links and junctions, and names that
/// are not the system's exactly or not plain (ListFolder) are passed over.
void ScanForRecords(const std::string& folder, int list_id, int depth);

/// Calls `found` with the full path of every uninstall record that
/// ScanForRecords would consider (before the .orv rule), in the same order.
void ForEachRecord(const std::string& folder, int depth,
                   const std::function<void(const std::string&)>& found);

/// Lists one record when its character definition file
/// "<record folder><Vendor>-<Type>.orv" exists. Leaves the profile routines
/// at [options] of the record. Always 1.
int AddCharacterEntry(int list_id, const std::string& record_path);

/// The item text "AppName(Vendor-Type)", cut to 1,023 bytes as a
/// 1,024-byte formatting buffer cuts it.
std::string CharacterItemText(std::string_view app_name, std::string_view vendor,
                              std::string_view type);

/// The selected item: the caret item when it is selected, else -1.
int GetSelectedIndex(ListDialogView& dialog, int list_id);
int GetItemCount(ListDialogView& dialog, int list_id);
/// The record path the item holds; empty when it holds none.
std::string GetItemData(ListDialogView& dialog, int list_id, int index);

/// Adds an item (at its sorted position) holding a copy of record_path.
void AddListItem(int list_id, std::string_view text, std::string_view record_path);
/// Releases the item's record path and deletes the item.
void DeleteListItem(int list_id, int index);
/// Releases the record paths of every item of the list (the items stay).
void FreeAllItemData();

}  // namespace uninstaller
