// What a removal leaves alone because it is not the removed character's
// alone: the records of the other characters installed beside it, every
// file and folder those records list, the uninstaller itself, and the files
// that lie directly in the uninstaller's folder, the host application's
// own folder, where no character's install puts anything. A record
// is written by whoever made the package or edited it; it may list what
// another character or the uninstaller needs, and must not take it away.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace uninstaller {

class TOtherClaims {
 public:
  /// Gathers the claims of every uninstall record below `folder` (two
  /// levels down, as the character list finds them, with or without their
  /// .orv file) except `own_record`, and of the files `programs` (the
  /// uninstaller's). Leaves the profile routines wherever the last record
  /// read left them.
  TOtherClaims(const std::string& folder, std::string_view own_record,
               const std::vector<std::string>& programs);

  /// True when the full path `path` (a file, or a folder with or without
  /// its trailing backslash) is another record, is listed by one, or is the
  /// uninstaller. Compared as Windows compares names (PathKey).
  bool Claims(std::string_view path) const;

  /// True when `path` is a file that lies directly in the folder records
  /// are searched below (the host application's folder): the host's own.
  bool HostFile(std::string_view path) const;

  /// How many other records were found.
  int OtherRecords() const { return other_records_; }

 private:
  std::string host_key_;
  std::unordered_set<std::string> keys_;
  int other_records_ = 0;
};

/// The items of a record's [INSTALLEDFILE] section, item0 onwards up to the
/// first missing or empty one, read in full before anything is deleted.
/// Leaves the profile routines at that section of the record.
std::vector<std::string> ReadItems(const std::string& record);

}  // namespace uninstaller
