// The sweep of leftover .exa files below the character's data folder.
#include <string>
#include <unordered_set>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/relpath.h"
#include "uninstaller/ownership.h"
#include "uninstaller/removal.h"

namespace uninstaller {

void DeleteExaFiles(std::string_view folder, const TOtherClaims* keep) {
  platform::FileSystem& fs = *platform::Current().fs;
  // The data folder itself may be a link too: then nothing below it is ours.
  if (std::optional<uint32_t> attributes = fs.Attributes(folder);
      attributes && (*attributes & platform::kAttrReparsePoint))
    return;
  // Folders still to sweep, and every folder taken up so far (letter case
  // folded, as Windows names compare): no folder is entered twice, whatever
  // the tree holds. A stack, not recursion: the tree's depth is not ours.
  std::vector<std::string> pending{std::string(folder)};
  std::unordered_set<std::string> entered{LowerStr(folder)};
  while (!pending.empty()) {
    const std::string prefix = pending.back() + "\\";
    pending.pop_back();
    ListFolder(prefix, [&](const platform::DirEntry& entry) {
      // A link leads out of the data folder, or may: neither it nor what it
      // points to is touched (clearing an attribute would reach the target).
      if (entry.attributes & platform::kAttrReparsePoint) return;
      // A device is not a file: opening "con.exa" would reach the console.
      if (IsDeviceName(entry.name)) return;
      const std::string full = prefix + entry.name;
      if (entry.attributes & platform::kAttrReadOnly) fs.SetAttributes(full, platform::kAttrNormal);
      if (entry.attributes & platform::kAttrDirectory) {
        if (entered.insert(LowerStr(full)).second) pending.push_back(full);
      } else if (LowerStr(FileExtOf(full)) == ".exa" && !(keep && keep->Claims(full))) {
        DeleteFileAny(full);
      }
    });
  }
}

}  // namespace uninstaller
