#include "uninstaller/silent.h"

#include <memory>

#include "myutils/MyUtils.h"
#include "uninstaller/charlist.h"
#include "uninstaller/memorylist.h"
#include "uninstaller/removal.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/texts.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {

Invocation ParseArguments(const std::vector<std::string>& args, bool folder_allowed) {
  Invocation invocation;
  size_t next = 0;
  if (next < args.size() && (args[next] == "-s" || args[next] == "/s")) {
    invocation.silent = true;
    ++next;
    if (next == args.size() || args[next].empty()) {
      invocation.usage_error = true;
      return invocation;
    }
    invocation.character = args[next++];
  }
  if (next < args.size() && folder_allowed && !args[next].empty()) invocation.folder = args[next++];
  if (next != args.size()) invocation.usage_error = true;
  return invocation;
}

int SilentRemove(std::string_view character, const std::string& folder) {
  SetMessageOwner(0);
  bool already_existed = false;
  std::unique_ptr<platform::NamedMutex> mutex =
      platform::Current().system->CreateNamedMutex(kUninstallerMutex, &already_existed);
  if (already_existed) {
    ShowError(texts::kAlreadyRunning);
    return 1;
  }

  // The named character, even when a removal that stopped half-way took its
  // .orv file with it: a script can then repeat the removal.
  MemoryListView list;
  ListDialog = &list;
  ForEachRecord(folder, 0, [&](const std::string& record) {
    if (list.GetCount(kCharacterList) > 0) return;
    SelectProfile(record, "options");
    const std::string vendor = ProfileReadStr("Vendor", "");
    const std::string type = ProfileReadStr("Type", "");
    if (vendor + "-" + type == character)
      AddListItem(kCharacterList, CharacterItemText(ProfileReadStr("AppName", ""), vendor, type),
                  record);
  });
  const int found = list.GetCount(kCharacterList) > 0 ? 0 : -1;
  RemovalResult result = RemovalResult::Incomplete;
  if (found < 0) {
    ShowError(std::string(character) + texts::kNotFound);
  } else {
    list.Select(found);
    result = RemoveCharacter(found);
  }
  FreeAllItemData();
  if (result == RemovalResult::Removed) {
    // The dialog's rule: once no character is listed, the uninstaller goes.
    MemoryListView rest;
    ListDialog = &rest;
    ScanForRecords(folder, kCharacterList, 0);
    const bool last = rest.GetCount(kCharacterList) == 0;
    FreeAllItemData();
    if (last) SelfDelete();
  }
  ListDialog = nullptr;
  return result == RemovalResult::Removed ? 0 : 1;
}

}  // namespace uninstaller
