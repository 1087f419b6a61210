#include "uninstaller/removal.h"

#include <optional>
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/commcnst.h"
#include "myutils/linkguard.h"
#include "uninstaller/containment.h"
#include "uninstaller/ownership.h"
#include "uninstaller/settle.h"
#include "uninstaller/texts.h"

namespace uninstaller {

std::string BaseFolderOf(std::string_view record_path, std::string_view version) {
  // The record's folder without its backslash, then its parent with one.
  std::string base = FileDirWithSlash(FileDirNoSlash(record_path));
  if (version != "0") base = FileDirWithSlash(FileDirNoSlash(base));
  return base;
}

TRemovalResult RemoveCharacter(TUninstallerContext& context, TCharacterList& list, int index) {
  TFolderList& folders = context.folders;
  folders.Clear();
  const std::string record = list.RecordPath(index);
  SelectProfile(record, "options");
  const std::string base = BaseFolderOf(record, ProfileReadStr("Version", "0"));
  const std::string vendor = ProfileReadStr("Vendor", "");
  const std::string type = ProfileReadStr("Type", "");
  const std::string app_name = ProfileReadStr("AppName", "");
  const std::string character = app_name + "(" + vendor + "-" + type + ")";

  // A host that gives no answer may run the character: nothing is touched.
  const std::optional<int32_t> running = AskHost(WM_CHARACTER_RUNNING, vendor, type);
  if (!running) {
    ShowError(character + texts::kHostSilent);
    return TRemovalResult::kHostSilent;
  }
  if (*running != 0) {
    ShowError(character + texts::kCharacterRunning);
    return TRemovalResult::kRunning;
  }
  // A killed install of this character is settled before anything of it
  // is removed, so that no later install brings its files back.
  if (!SettleKilledInstall(context.folder, record, vendor, type)) return TRemovalResult::kIncomplete;

  const std::string record_folder = FileDirNoSlash(record);
  const std::string data_folder = FileDirWithSlash(record) + "dat";
  // Records lie two levels below the folder that was searched; every folder
  // below that one, the base folder included, must be plain.
  TLinkGuard guard(BaseFolderOf(record, "1"));
  if (!guard.Plain(FileDirNoSlash(base))) {
    ShowError(base + texts::kOutsideRefused);
    return TRemovalResult::kIncomplete;
  }

  // Everything is read before anything is deleted: a record that lists
  // itself goes only at the end, after every item.
  const std::vector<std::string> items = ReadItems(record);
  const TOtherClaims others(context.folder, record,
                            {context.self_deletion.program,
                             platform::Current().system->ProgramPath()});
  const std::string record_key = PathKey(record);
  std::vector<std::string> kept;
  auto keep = [&](const std::string& path) {
    if (!others.Claims(path) && !others.HostFile(path)) return false;
    kept.push_back(path);
    return true;
  };

  bool all_dealt_with = true;
  std::string last_folder;  // the folder of the previous item, removed once left when empty
  for (const std::string& value : items) {
    const std::string path = base + value;
    // An item that leads out of the base folder, by its text or through a
    // linked folder, is named and left alone; the others are still removed,
    // but the record stays.
    if (ItemLeavesBase(value) || !guard.Plain(FileDirNoSlash(path))) {
      ShowError(path + texts::kOutsideRefused);
      all_dealt_with = false;
      continue;
    }
    // A device, or a name Windows would read as another: nothing to open.
    if (ItemNamesNoFile(value)) continue;
    folders.Add(path);
    const std::string folder = FileDirWithSlash(path);
    if (folder != last_folder) {
      if (!last_folder.empty() && !others.Claims(last_folder)) RemoveDirAny(last_folder);
      last_folder = folder;
    }
    if (PathKey(path) == record_key) continue;  // deleted last
    if (keep(path)) continue;
    if (FileExistsAt(path) && !DeleteFileAny(path)) {
      ShowError(path + texts::kDeleteFailed);
      all_dealt_with = false;
    }
  }
  // The item's folder goes as soon as it is empty (tried when the items
  // leave it, which is where it can first be empty).
  if (!last_folder.empty() && !others.Claims(last_folder)) RemoveDirAny(last_folder);
  if (!all_dealt_with) return TRemovalResult::kIncomplete;

  if (guard.Plain(data_folder)) DeleteExaFiles(data_folder, &others);
  if (FileExistsAt(record) && !DeleteFileAny(record)) {
    ShowError(record + texts::kDeleteFailed);
    return TRemovalResult::kIncomplete;
  }
  folders.RemoveListed([&others](const std::string& folder) { return others.Claims(folder); });
  // The record's folder and its parent, each only when empty and plain.
  for (const std::string& folder : {record_folder, FileDirNoSlash(record_folder)})
    if (guard.Plain(folder) && !IsLink(folder) && !others.Claims(folder)) RemoveDirAny(folder);
  list.Remove(index);
  // Told, not asked: a host that gives no answer does not undo the removal.
  NotifyHost(WM_CHARACTER_UNINSTALLED, vendor, type);
  std::string done = texts::kRemoved;
  if (!kept.empty()) {
    done.append("\r\n").append(texts::kKeptForOthers);
    for (const std::string& path : kept) done.append("\r\n").append(path);
  }
  AskUser(done, platform::kMbOk);
  return TRemovalResult::kRemoved;
}

bool NoRecordLeft(const std::string& folder) {
  bool any = false;
  ForEachRecord(folder, [&any](const std::string&) { any = true; });
  return !any;
}

}  // namespace uninstaller
