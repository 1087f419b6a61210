// Where a character's uninstall record and the uninstaller may go: inside
// the install folder, the record exactly two folders below the
// uninstaller's, where the uninstaller looks for records. The installer
// refuses any other layout before it writes anything, and orvpack reports it
// to the author; both ask here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The components of `path` below the folder `base` ("\" and "/" both
/// separate; empty components dropped): {} for the folder itself. Letter
/// case is compared as Windows folds it (FoldCase). nullopt when `path` is
/// neither `base` nor below it, or when the part below fails
/// CheckRelativePath (a ".." or "." component, a device name, a trailing
/// dot or space): a path that only seems to be below.
std::optional<std::vector<std::string>> PartsBelow(std::string_view base, std::string_view path);

enum class TUninstallLayoutProblem {
  kNone,
  kRecordOutside,       // the record is not at or below the install folder
  kUninstallerOutside,  // nor is the uninstaller's folder
  kRecordNotTwoBelow,   // the record is not exactly two folders below the uninstaller's
};

/// Checks a layout: `record` is the record's full path (UninstallInfoDir
/// expanded, followed by "uinstall.ini" without a separator), `exe_dir` the
/// uninstaller's folder (UninstallExeDir expanded). `record_relative`, when
/// given, receives the record's path below the install folder, "\"
/// separators, on success.
TUninstallLayoutProblem CheckUninstallLayout(std::string_view install_dir, std::string_view record,
                                             std::string_view exe_dir,
                                             std::string* record_relative = nullptr);
