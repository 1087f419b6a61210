// `orvpack list` and `orvpack check`: a package, or the sources of one, seen
// the way the installer will see it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/findings.h"
#include "tools/packageview.h"
#include "tools/setupvalues.h"

namespace orvpack {

/// What happens to an entry during an install.
struct EntryRole {
  bool installed = false;      // among the first (count - 1 - items) entries
  bool pre_extracted = false;  // found by name for the setup file or an item
};

/// The role of every entry of a package, given its setup file.
std::vector<EntryRole> EntryRoles(const PackageView& package, const SetupValues& setup);

/// Opens a package and reads its setup file from it. False, with an error
/// finding, when the package cannot be read; a package without a setup file
/// gives empty setup values and a finding.
bool LoadPackage(std::string_view path, PackageView& package, SetupValues& setup,
                 Findings& findings);

/// The listing of a package: a summary line, then one line per entry in
/// directory order: its role, size, date and time, and name in UTF-8.
std::vector<std::string> ListPackage(const PackageView& package, const SetupValues& setup);

/// Every finding for a package file.
void CheckPackageFile(std::string_view path, Findings& findings);

/// Every finding for the sources of a package, as `build` would lay them out.
/// Without pre-extraction files, each item is taken as given.
void CheckSources(std::string_view setup_path, std::string_view files_folder,
                  const std::vector<std::string>& pre_paths, Findings& findings);

}  // namespace orvpack
