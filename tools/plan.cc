/*
 * Builds the ordered list of entries a package will hold, pairing each entry name with the file
 * that fills it. Character files and the setup file are placed first, and then each
 * [preextractlist] item is matched to a --pre file by bare name. Mismatches on either side are
 * reported to findings and left out of the plan rather than stopping it.
 */
#include "tools/plan.h"

#include "myutils/MyUtils.h"
#include "tools/check.h"
#include "tools/packageview.h"
#include "tools/textcodec.h"

namespace orvpack {

std::vector<PlannedEntry> PlanPackage(const std::vector<SourceFile>& files,
                                      std::string_view setup_path, const SetupValues& setup,
                                      const std::vector<std::string>& pre_paths,
                                      Findings& findings) {
  std::vector<PlannedEntry> plan;
  // A folder gets an empty source, so it is written with no contents.
  for (const SourceFile& f : files) plan.push_back({f.name, f.is_folder ? "" : f.path});
  plan.push_back({kSetupEntryName, std::string(setup_path)});

  std::vector<bool> used(pre_paths.size(), false);
  for (size_t i = 0; i < setup.items.size(); ++i) {
    const std::string& item = setup.items[i];
    int given = -1;
    for (size_t p = 0; p < pre_paths.size(); ++p) {
      // Bare names are compared with letter case folded, so "--pre x\DROPFIG.EX_" gives item
      // "$preextractdir$\dropfig.ex_".
      if (!SameEntryName(BareName(pre_paths[p]), BareName(item))) continue;
      // When a second file also matches, it is reported, and the first match in --pre order is
      // kept.
      if (given >= 0) {
        findings.push_back({Severity::kError, "--pre " + SjisToUtf8(BareName(pre_paths[p])),
                            "has the same file name as another --pre file; item" +
                                std::to_string(i) + " could be either"});
        continue;
      }
      given = static_cast<int>(p);
    }
    if (given < 0) {
      findings.push_back({Severity::kWarning, "[preextractlist] item" + std::to_string(i),
                          "no --pre file is named \"" + SjisToUtf8(BareName(item)) +
                              "\"; it is left out, and the installer will stop at start-up"});
      continue;
    }
    used[given] = true;
    // The entry takes the item's path with "/", e.g. "$preextractdir$\dropfig.ex_" becomes
    // "$preextractdir$/dropfig.ex_"; one --pre file may fill several items.
    plan.push_back({ToSlashes(item), pre_paths[given]});
  }
  for (size_t p = 0; p < pre_paths.size(); ++p)
    if (!used[p])
      findings.push_back({Severity::kWarning, "--pre " + SjisToUtf8(BareName(pre_paths[p])),
                          "is not on [preextractlist]; it is left out (the installer would "
                          "never extract it)"});
  return plan;
}

}  // namespace orvpack
