// The sweep of leftover .exa files below the character's data folder.
#include <string>

#include "myutils/MyUtils.h"
#include "uninstaller/removal.h"

namespace uninstaller {

void DeleteExaFiles(std::string_view folder) {
  platform::FileSystem& fs = *platform::Current().fs;
  const std::string prefix = std::string(folder) + "\\";
  fs.ListDirectory(prefix, [&](const platform::DirEntry& entry) {
    // A link leads out of the data folder, or may: neither it nor what it
    // points to is touched (clearing an attribute would reach the target).
    if (entry.attributes & platform::kAttrReparsePoint) return;
    const std::string full = prefix + entry.name;
    if (entry.attributes & platform::kAttrReadOnly) fs.SetAttributes(full, platform::kAttrNormal);
    if (entry.attributes & platform::kAttrDirectory) {
      DeleteExaFiles(full);
    } else if (LowerStr(FileExtOf(full)) == ".exa") {
      DeleteFileAny(full);
    }
  });
}

}  // namespace uninstaller
