#include "uninstaller/charlist.h"

#include <cstring>
#include <string>

#include "myutils/MyUtils.h"

namespace uninstaller {

ListDialogView* ListDialog = nullptr;

namespace {

/// The formatting buffer of the item text holds 1,024 bytes with the
/// terminator.
constexpr size_t kItemTextLimit = 1023;

constexpr char kRecordName[] = "uinstall.ini";

/// Folders are entered down to this depth; on the next level they are
/// listed but not entered.
constexpr int kLastEnteredDepth = 2;
constexpr int kRecordDepth = 2;

const char* PathOf(uintptr_t data) { return reinterpret_cast<const char*>(data); }

}  // namespace

void ForEachRecord(const std::string& folder, int depth,
                   const std::function<void(const std::string&)>& found) {
  ListFolder(folder, [&](const platform::DirEntry& entry) {
    if (entry.attributes & platform::kAttrDirectory) {
      // A link or junction would make a record of a folder elsewhere look
      // like one of ours, and its items be resolved through it.
      if (depth > kLastEnteredDepth || (entry.attributes & platform::kAttrReparsePoint)) return;
      ForEachRecord(folder + entry.name + "\\", depth + 1, found);
      return;
    }
    if (depth == kRecordDepth && LowerStr(entry.name) == kRecordName) found(folder + entry.name);
  });
}

void ScanForRecords(const std::string& folder, int list_id, int depth) {
  ForEachRecord(folder, depth,
                [list_id](const std::string& record) { AddCharacterEntry(list_id, record); });
}

std::string CharacterItemText(std::string_view app_name, std::string_view vendor,
                              std::string_view type) {
  std::string text;
  text.reserve(app_name.size() + vendor.size() + type.size() + 3);
  text.append(app_name).append("(").append(vendor).append("-").append(type).append(")");
  if (text.size() > kItemTextLimit) text.resize(kItemTextLimit);
  return text;
}

int AddCharacterEntry(int list_id, const std::string& record_path) {
  SelectProfile(record_path, "options");
  std::string vendor = ProfileReadStr("Vendor", "");
  std::string type = ProfileReadStr("Type", "");
  if (!FileExistsAt(FileDirWithSlash(record_path) + vendor + "-" + type + ".orv")) return 1;
  std::string app_name = ProfileReadStr("AppName", "");
  vendor = ProfileReadStr("Vendor", "");
  type = ProfileReadStr("Type", "");
  AddListItem(list_id, CharacterItemText(app_name, vendor, type), record_path);
  return 1;
}

int GetSelectedIndex(ListDialogView& dialog, int list_id) {
  int caret = dialog.GetCaretIndex(list_id);
  return dialog.IsSelected(list_id, caret) ? caret : -1;
}

int GetItemCount(ListDialogView& dialog, int list_id) { return dialog.GetCount(list_id); }

std::string GetItemData(ListDialogView& dialog, int list_id, int index) {
  const char* path = PathOf(dialog.GetItemData(list_id, index));
  return path ? std::string(path) : std::string();
}

void AddListItem(int list_id, std::string_view text, std::string_view record_path) {
  // The path's length + 2 bytes, NUL-terminated, as the item data.
  char* copy = new char[record_path.size() + 2]();
  std::memcpy(copy, record_path.data(), record_path.size());
  int index = ListDialog->AddString(list_id, text);
  if (index < 0) {
    delete[] copy;
    return;
  }
  ListDialog->SetItemData(list_id, index, reinterpret_cast<uintptr_t>(copy));
}

void DeleteListItem(int list_id, int index) {
  delete[] PathOf(ListDialog->GetItemData(list_id, index));
  ListDialog->SetItemData(list_id, index, 0);
  ListDialog->DeleteString(list_id, index);
}

void FreeAllItemData() {
  if (!ListDialog) return;
  int count = ListDialog->GetCount(kCharacterList);
  for (int index = 0; index < count; ++index) {
    delete[] PathOf(ListDialog->GetItemData(kCharacterList, index));
    // The items stay; they must not hold a released path.
    ListDialog->SetItemData(kCharacterList, index, 0);
  }
}

}  // namespace uninstaller
