/*
 * Builds the set of path keys claimed by every other record below the folder and by the
 * uninstaller's programs, so a removal can test each path with Claims or HostFile.
 */
#include "uninstaller/ownership.h"

#include "myutils/MyUtils.h"
#include "uninstaller/charlist.h"
#include "uninstaller/containment.h"
#include "uninstaller/removal.h"

namespace uninstaller {

std::vector<std::string> ReadItems(const std::string& record) {
  SelectProfile(record, "INSTALLEDFILE");
  return ProfileReadNumbered("item");
}

TOtherClaims::TOtherClaims(const std::string& folder, std::string_view own_record,
                           const std::vector<std::string>& programs)
    : host_key_(PathKey(folder)) {
  for (const std::string& program : programs)
    if (!program.empty()) keys_.insert(PathKey(program));
  const std::string own_key = PathKey(own_record);
  ForEachRecord(folder, [&](const std::string& record) {
    if (PathKey(record) == own_key) return;
    ++other_records_;
    keys_.insert(PathKey(record));
    SelectProfile(record, "options");
    // Items are resolved against the base folder chosen by the record's options Version, "0" when
    // it is absent.
    const std::string base = BaseFolderOf(record, ProfileReadStr("Version", "0"));
    // An item that would leave its base claims nothing.
    for (const std::string& item : ReadItems(record))
      if (!ItemLeavesBase(item)) keys_.insert(PathKey(base + item));
  });
}

bool TOtherClaims::Claims(std::string_view path) const { return keys_.count(PathKey(path)) != 0; }

bool TOtherClaims::HostFile(std::string_view path) const {
  // An empty path, or one ending in a backslash, is a folder and never a host file.
  if (path.empty() || LastCharPos('\\', path) == static_cast<int>(path.size())) return false;
  return PathKey(FileDirNoSlash(path)) == host_key_;
}

}  // namespace uninstaller
