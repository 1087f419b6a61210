#include "uninstaller/charlist.h"

#include <algorithm>
#include <string>

#include "myutils/MyUtils.h"

namespace uninstaller {
namespace {

/// The formatting buffer of the item text holds 1,024 bytes with the
/// terminator.
constexpr size_t kItemTextLimit = 1023;

constexpr char kRecordName[] = "uinstall.ini";

/// Folders are entered down to this depth (the searched folder is depth 0);
/// on the next level they are listed but not entered.
constexpr int kLastEnteredDepth = 2;
constexpr int kRecordDepth = 2;

void ForEachRecordAt(const std::string& folder, int depth,
                     const std::function<void(const std::string&)>& found) {
  ListFolder(folder, [&](const platform::DirEntry& entry) {
    if (entry.attributes & platform::kAttrDirectory) {
      // A link or junction would make a record of a folder elsewhere look
      // like one of ours, and its items be resolved through it.
      if (depth > kLastEnteredDepth || (entry.attributes & platform::kAttrReparsePoint)) return;
      ForEachRecordAt(folder + entry.name + "\\", depth + 1, found);
      return;
    }
    if (depth == kRecordDepth && LowerStr(entry.name) == kRecordName) found(folder + entry.name);
  });
}

}  // namespace

void TCharacterList::Add(std::string_view text, std::string record_path) {
  const int index = view_.AddCharacter(text);
  if (index < 0) return;
  const size_t at = std::min(static_cast<size_t>(index), record_paths_.size());
  record_paths_.insert(record_paths_.begin() + static_cast<std::ptrdiff_t>(at),
                       std::move(record_path));
}

std::string TCharacterList::RecordPath(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= record_paths_.size()) return std::string();
  return record_paths_[static_cast<size_t>(index)];
}

void TCharacterList::Remove(int index) {
  if (index >= 0 && static_cast<size_t>(index) < record_paths_.size())
    record_paths_.erase(record_paths_.begin() + index);
  view_.RemoveCharacterAt(index);
}

void ForEachRecord(const std::string& folder,
                   const std::function<void(const std::string&)>& found) {
  ForEachRecordAt(folder, 0, found);
}

void ScanForRecords(TCharacterList& list, const std::string& folder) {
  ForEachRecord(folder, [&list](const std::string& record) { AddCharacterEntry(list, record); });
}

std::string CharacterItemText(std::string_view app_name, std::string_view vendor,
                              std::string_view type) {
  std::string text;
  text.reserve(app_name.size() + vendor.size() + type.size() + 3);
  text.append(app_name).append("(").append(vendor).append("-").append(type).append(")");
  if (text.size() > kItemTextLimit) text.resize(kItemTextLimit);
  return text;
}

int AddCharacterEntry(TCharacterList& list, const std::string& record_path) {
  SelectProfile(record_path, "options");
  std::string vendor = ProfileReadStr("Vendor", "");
  std::string type = ProfileReadStr("Type", "");
  if (!FileExistsAt(FileDirWithSlash(record_path) + vendor + "-" + type + ".orv")) return 1;
  std::string app_name = ProfileReadStr("AppName", "");
  vendor = ProfileReadStr("Vendor", "");
  type = ProfileReadStr("Type", "");
  list.Add(CharacterItemText(app_name, vendor, type), record_path);
  return 1;
}

}  // namespace uninstaller
