#include "uninstaller/silent.h"

#include <memory>

#include "myutils/MyUtils.h"
#include "myutils/silentui.h"
#include "uninstaller/charlist.h"
#include "uninstaller/memorylist.h"
#include "uninstaller/removal.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/texts.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {

TInvocation ParseArguments(const std::vector<std::string>& args, bool folder_allowed) {
  TInvocation invocation;
  size_t next = 0;
  const bool silent = !args.empty() && (args[0] == "-s" || args[0] == "/s");
  // Without the switch the program shows its dialog, whatever else it was
  // given, unless it takes a folder.
  if (!silent && !folder_allowed) return invocation;
  if (silent) {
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

int SilentRemove(TUninstallerContext& context, std::string_view character) {
  SetMessageOwner(0);
  bool already_existed = false;
  std::unique_ptr<platform::NamedMutex> mutex =
      platform::Current().system->CreateNamedMutex(kUninstallerMutex, &already_existed);
  if (already_existed) {
    ShowError(texts::kAlreadyRunning);
    return 1;
  }

  // The named character, even when a removal that stopped half-way took its
  // .orv file with it: a script can then repeat the removal. Every record
  // whose Vendor and Type make up the name is counted: "A-B-C" is both A-B's
  // C and A's B-C, and which one was meant is not for the uninstaller to
  // guess.
  TMemoryListView view;
  TCharacterList list(view);
  int matches = 0;
  ForEachRecord(context.folder, [&](const std::string& record) {
    SelectProfile(record, "options");
    const std::string vendor = ProfileReadStr("Vendor", "");
    const std::string type = ProfileReadStr("Type", "");
    if (vendor + "-" + type != character) return;
    if (++matches == 1) list.Add(CharacterItemText(ProfileReadStr("AppName", ""), vendor, type), record);
  });
  const int found = matches == 1 ? 0 : -1;
  TRemovalResult result = TRemovalResult::kIncomplete;
  if (matches == 0) {
    ShowError(std::string(character) + texts::kNotFound);
  } else if (matches > 1) {
    ShowError(std::string(character) + texts::kAmbiguous);
  } else {
    view.Select(found);
    result = RemoveCharacter(context, list, found);
  }
  // The uninstaller goes once no record at all is left, listed or not.
  if (result == TRemovalResult::kRemoved && NoRecordLeft(context.folder))
    SelfDelete(context.self_deletion);
  return result == TRemovalResult::kRemoved ? 0 : 1;
}

int RunSilentRemoval(TUninstallerContext& context, std::string_view character,
                     std::function<void(std::string_view)> sink, std::string_view refusal) {
  TSilentUserInterface silent(SilentLogPath(kSilentLogName), std::move(sink));
  platform::ScopedServices quiet({nullptr, nullptr, &silent, nullptr, nullptr});
  silent.Note("dropfig -s " + std::string(character));
  int code = 1;
  if (!refusal.empty())
    ShowError(refusal);
  else
    code = SilentRemove(context, character);
  silent.Note(std::string("exit code ").append(IntToDec(code)));
  return code;
}

}  // namespace uninstaller
