/*
 * Shows a package, or its sources, as the installer would see it: entry roles, a text listing and
 * check findings. LoadPackage opens the package and parses its setup entry, and EntryRoles,
 * ListPackage and CheckPackageFile work from that pair. CheckSources builds a name-only
 * PackageView from the source files, either in plain build order or as planned with pre-extraction
 * files, so the same setup and layout checks run before any package exists.
 */
#include "tools/inspect.h"

#include <cstdio>

#include "myutils/MyUtils.h"
#include "tools/check.h"
#include "tools/plan.h"
#include "tools/sourcetree.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

std::string FormatDosTime(DosDateTime t) {
  char text[32];
  // Date bits 9 and up are years since 1980, bits 5-8 the month and the low 5 the day. Time holds
  // hours from bit 11, minutes from bit 5 and seconds halved, so a stored 29 prints as 58.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (t.date >> 9),
                (t.date >> 5) & 0x0F, t.date & 0x1F, t.time >> 11, (t.time >> 5) & 0x3F,
                (t.time & 0x1F) * 2);
  return text;
}

}  // namespace

std::vector<EntryRole> EntryRoles(const PackageView& package, const SetupValues& setup) {
  std::vector<EntryRole> roles(package.entries.size());
  // The run counts entries rather than naming them: 8 entries and 3 items mark entries 0-3
  // installed, and a result of zero or less marks none.
  long installed = static_cast<long>(package.entries.size()) - 1 -
                   static_cast<long>(setup.items.size());
  for (long i = 0; i < installed; ++i) roles[i].installed = true;
  // Pre-extraction goes by name, so an entry can be both installed and pre-extracted, or neither
  // when it sits in the tail without being named.
  if (int at = package.Locate(kSetupEntryName); at >= 0) roles[at].pre_extracted = true;
  for (const std::string& item : setup.items)
    if (int at = package.Locate(item); at >= 0) roles[at].pre_extracted = true;
  return roles;
}

bool LoadPackage(std::string_view path, PackageView& package, SetupValues& setup,
                 Findings& findings) {
  if (!ReadPackage(path, package, findings)) return false;
  int at = package.Locate(kSetupEntryName);
  std::string bytes;
  // A missing setup entry is a finding but not a failure: setup is parsed from no bytes and the
  // listing still goes on.
  if (at < 0) {
    findings.push_back({Severity::kError, "setup file",
                        "the package has no $preextractdir$/_$$$setting$$$_.ini; the installer "
                        "cannot start"});
  } else if (!ReadPackageEntry(path, package.entries[at], bytes)) {
    findings.push_back({Severity::kError, "setup file", "cannot be read from the package"});
    return false;
  }
  setup = ParseSetupValues(std::move(bytes));
  return true;
}

std::vector<std::string> ListPackage(const PackageView& package, const SetupValues& setup) {
  std::vector<EntryRole> roles = EntryRoles(package, setup);
  size_t installed = 0, pre = 0;
  // Each bool adds 0 or 1, so an entry with both roles counts in both totals.
  for (const EntryRole& r : roles) installed += r.installed, pre += r.pre_extracted;
  std::vector<std::string> lines;
  lines.push_back(std::to_string(package.entries.size()) + " entries: " +
                  std::to_string(installed) + " installed by the extraction run, " +
                  std::to_string(pre) + " pre-extracted at start-up");
  for (size_t i = 0; i < package.entries.size(); ++i) {
    const PackageEntry& e = package.entries[i];
    const char* role = roles[i].installed && roles[i].pre_extracted ? "install+pre"
                       : roles[i].installed                         ? "install"
                       : roles[i].pre_extracted                     ? "pre"
                                                                    : "-";
    char head[64];
    std::snprintf(head, sizeof head, "%-12s%10llu  ", role,
                  static_cast<unsigned long long>(e.size));
    lines.push_back(head + FormatDosTime(e.time) + "  " + SjisToUtf8(e.name));
  }
  return lines;
}

void CheckPackageFile(std::string_view path, Findings& findings) {
  PackageView package;
  SetupValues setup;
  if (!LoadPackage(path, package, setup, findings)) return;
  if (package.Locate(kSetupEntryName) < 0) {
    // Without its setup file the installer stops at once; only the entries
    // themselves can still be judged.
    for (const PackageEntry& e : package.entries) CheckPackageEntryName(e, findings);
    return;
  }
  CheckSetup(setup, findings);
  CheckLayout(package, setup, findings);
}

void CheckSources(std::string_view setup_path, std::string_view files_folder,
                  const std::vector<std::string>& pre_paths, Findings& findings) {
  SetupValues setup;
  std::vector<SourceFile> files;
  if (!LoadSetupValues(setup_path, setup, findings) ||
      !CollectSourceFiles(files_folder, files, findings))
    return;
  PackageView package;
  auto add = [&](std::string name) {
    package.entries.emplace_back();
    package.entries.back().name = std::move(name);
  };
  // Files come first, then the setup file, then each item with its backslashes turned to slashes:
  // the order the extraction run counts on.
  if (pre_paths.empty()) {
    for (const SourceFile& f : files) add(f.name);
    add(kSetupEntryName);
    for (const std::string& item : setup.items) add(ToSlashes(item));
  } else {
    for (const PlannedEntry& p : PlanPackage(files, setup_path, setup, pre_paths, findings))
      add(p.name);
  }
  CheckSetup(setup, findings);
  CheckLayout(package, setup, findings);
}

}  // namespace orvpack
