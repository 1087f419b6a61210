#include "uninstaller/removal.h"

#include <string>

#include "myutils/MyUtils.h"
#include "myutils/commcnst.h"
#include "uninstaller/containment.h"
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

  if (NotifyHost(WM_CHARACTER_RUNNING, vendor, type) != 0) {
    ShowError(app_name + "(" + vendor + "-" + type + ")" + texts::kCharacterRunning);
    return TRemovalResult::kRunning;
  }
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

  SelectProfile(record, "INSTALLEDFILE");
  bool all_deleted = true;
  for (int n = 0;; ++n) {
    const std::string value = ProfileReadStr(std::string("item").append(IntToDec(n)), "");
    if (value.empty()) break;
    const std::string path = base + value;
    // An item that leads out of the base folder, by its text or through a
    // linked folder, is named and left alone; the others are still removed.
    if (ItemLeavesBase(value) || !guard.Plain(FileDirNoSlash(path))) {
      ShowError(path + texts::kOutsideRefused);
      continue;
    }
    folders.Add(path);
    if (FileExistsAt(path) && !DeleteFileAny(path)) {
      ShowError(path + texts::kDeleteFailed);
      all_deleted = false;
      continue;
    }
    // The item's folder goes as soon as it is empty.
    const std::string folder = FileDirWithSlash(path);
    if (IsDirectory(folder)) RemoveDirAny(folder);
  }
  if (!all_deleted) return TRemovalResult::kIncomplete;

  if (guard.Plain(data_folder)) DeleteExaFiles(data_folder);
  DeleteFileAny(record);
  folders.RemoveListed();
  // The record's folder and its parent, each only when empty and plain.
  for (const std::string& folder : {record_folder, FileDirNoSlash(record_folder)})
    if (guard.Plain(folder) && !IsLink(folder)) RemoveDirAny(folder);
  list.Remove(index);
  NotifyHost(WM_CHARACTER_UNINSTALLED, vendor, type);
  AskUser(texts::kRemoved, platform::kMbOk);
  return TRemovalResult::kRemoved;
}

}  // namespace uninstaller
