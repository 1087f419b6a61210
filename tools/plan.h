// Where each entry of a package comes from, in the order the installer needs:
// the character's files first, then the setup file, then the files it
// pre-extracts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/findings.h"
#include "tools/setupvalues.h"
#include "tools/sourcetree.h"

namespace orvpack {

struct PlannedEntry {
  std::string name;    // entry name: code page 932, "/" between folders
  std::string source;  // the file it is filled from (a core path); empty for a folder
};

/// Lays out a package: `files` as they are, then the setup file as
/// $preextractdir$/_$$$setting$$$_.ini, then one entry per [preextractlist]
/// item, in list order, stored under the item's own name (with "/") so that
/// start-up finds it, and filled from the pre-extraction file whose bare name
/// is the item's (letter case aside). A pre-extraction file that no item
/// names is left out, and an item that no file gives is left out; both with
/// a warning.
std::vector<PlannedEntry> PlanPackage(const std::vector<SourceFile>& files,
                                      std::string_view setup_path, const SetupValues& setup,
                                      const std::vector<std::string>& pre_paths,
                                      Findings& findings);

}  // namespace orvpack
