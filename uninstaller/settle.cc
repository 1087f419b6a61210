#include "uninstaller/settle.h"

#include <optional>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/journal.h"

namespace uninstaller {

bool SettleKilledInstall(std::string_view host_folder, std::string_view record_path,
                         std::string_view vendor, std::string_view type) {
  const std::string path = JournalPath(host_folder, vendor, type);
  if (path.empty() || !platform::Current().fs->Attributes(path)) return true;
  THeldJournal journal;
  if (!journal.Open(path)) return false;
  std::optional<std::string> text = journal.ReadAll();
  if (!text) return false;
  if (!text->empty()) {
    // The folders an install of this character changes, as the uninstaller
    // knows them: its own, the character's and the Start menu's.
    std::vector<std::string> roots = {std::string(host_folder), FileDirNoSlash(record_path)};
    const std::string programs = GetProgramsFolder();
    if (!programs.empty()) roots.push_back(programs);
    // Every record is kept, this character's too: the removal reads it next.
    const TKeepList keep(host_folder, "", vendor, type);
    const TUndoCounts counts =
        RecoverJournal(journal, JournalOwner(host_folder, vendor, type), roots, keep,
                       TCopies::kDiscard);
    if (counts.stopped) return false;
    if (counts.failed > 0) {
      // What could not be discarded stays named for the next removal or install.
      journal.Close();
      return true;
    }
  }
  journal.CloseAndDelete();
  return true;
}

}  // namespace uninstaller
