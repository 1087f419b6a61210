// The checks of a package's entries against its setup file: what the
// installer refuses outright, and what its extraction run, which simply
// counts entries, would install or leave out.
#include <algorithm>
#include <string>

#include "czarchive/entrycheck.h"
#include "myutils/MyUtils.h"
#include "myutils/relpath.h"
#include "tools/check.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

constexpr size_t kLongestName = 261;  // the installer reads names into 261 bytes
constexpr std::string_view kPreExtractFolder = "$preextractdir$/";

std::string Quoted(std::string_view name) {
  // Appended piece by piece: "\"" + text + "\"" trips a false -Wrestrict
  // in the mingw compiler.
  std::string quoted = "\"";
  // Names are held as Shift-JIS bytes and shown converted to UTF-8.
  quoted += SjisToUtf8(name);
  quoted += '"';
  return quoted;
}

// A case-insensitive prefix test through SameEntryName, so $PREEXTRACTDIR$/x counts as under
// $preextractdir$/. A name shorter than the prefix never matches.
bool StartsWithFolded(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameEntryName(name.substr(0, prefix.size()), prefix);
}

/// Characters a Windows file name cannot hold (the colon is the entry
/// check's). Walks by character, so a trail byte is never taken for one.
bool HasForbiddenCharacter(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (IsSjisLeadByte(b)) {
      // Skips the trail byte together with its lead: 0x7C is a valid trail byte, so without the
      // skip a double-byte character could be taken for a '|'.
      ++i;
      continue;
    }
    if (b < 0x20 || std::string_view("<>\"|?*").find(static_cast<char>(b)) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

// An empty name, or a refusal from the path check or the reserved-name check, gives one finding
// and stops. Otherwise forbidden characters and length are judged independently, so a name can get
// both findings.
void CheckEntryName(std::string_view name, Findings& f) {
  std::string subject = Quoted(name);
  if (name.empty()) {
    f.push_back({Severity::kError, "entry " + subject, "has an empty name"});
    return;
  }
  switch (CheckRelativePath(name)) {
    case TRelPathProblem::kNone:
      break;
    case TRelPathProblem::kLeaves:
      f.push_back({Severity::kError, "entry " + subject,
                   "the installer refuses this name (it could lead outside the install folder, "
                   "or is not valid Shift-JIS) and with it the whole package"});
      return;
    case TRelPathProblem::kDeviceName:
      f.push_back({Severity::kError, "entry " + subject,
                   "names a device on Windows (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with "
                   "any extension, in any case), not a file; the installer refuses the whole "
                   "package"});
      return;
    case TRelPathProblem::kTrailingDotOrSpace:
      f.push_back({Severity::kError, "entry " + subject,
                   "a name ending with a dot or a blank (or a \".\" folder) loses it on Windows "
                   "and names another file; the installer refuses the whole package"});
      return;
  }
  if (czarchive::IsReservedName(name)) {
    f.push_back({Severity::kError, "entry " + subject,
                 "is a copy the installer set aside while replacing a file (a name with "
                 "\"$orvela-\" is the installer's own), not a character's file; the installer "
                 "refuses the whole package"});
    return;
  }
  if (HasForbiddenCharacter(name))
    f.push_back({Severity::kError, "entry " + subject,
                 "holds a character that Windows file names cannot hold (< > \" | ? * or a "
                 "control character)"});
  // Counted in stored bytes: a name of 262 bytes is reported and one of 261 passes.
  if (name.size() > kLongestName)
    f.push_back({Severity::kError, "entry " + subject,
                 "is " + std::to_string(name.size()) +
                     " bytes long; the installer cuts names after 261 bytes"});
}

// Adds the case-folded name to the set and, on a clash, names the earlier entry. The Layout tests
// expect a file to clash with a folder prefix of the same name, such as surface0.txt/x.
void CheckSameName(czarchive::TEntryNameSet& names, std::string_view name, Findings& f) {
  // Names the reader refuses on their own are reported as such.
  if (!czarchive::IsSafeEntryName(name) || czarchive::IsReservedName(name)) return;
  std::string earlier;
  if (!names.Add(name, &earlier))
    f.push_back({Severity::kError, "entry " + Quoted(name),
                 "names the same file or folder as entry " + Quoted(earlier) +
                     " when letter case is ignored, as Windows ignores it; the installer "
                     "refuses the whole package"});
}

void CheckPackageEntryName(const PackageEntry& e, Findings& f) {
  // A UTF-8 name without a Shift-JIS form gets this one finding and skips CheckEntryName. A
  // convertible one gets a warning and then the usual name checks.
  if (e.utf8_name && !e.name_converts) {
    f.push_back({Severity::kError, "entry " + Quoted(e.name),
                 "the name is stored as UTF-8 (flag bit 11) and has no Shift-JIS form; the "
                 "installer refuses the whole package"});
    return;
  }
  if (e.utf8_name)
    f.push_back({Severity::kWarning, "entry " + Quoted(e.name),
                 "the name is stored as UTF-8 (flag bit 11); the installer converts it to "
                 "Shift-JIS"});
  CheckEntryName(e.name, f);
}

void CheckLayout(const PackageView& package, const SetupValues& setup, Findings& f) {
  const auto& entries = package.entries;
  const int count = static_cast<int>(entries.size());

  // Names Windows would take for one file or folder, as the installer's
  // reader finds them, among the names it accepts at all.
  czarchive::TEntryNameSet names;
  for (int i = 0; i < count; ++i) {
    const PackageEntry& e = entries[i];
    CheckPackageEntryName(e, f);
    // Only names with a Shift-JIS form enter the clash set.
    if (e.name_converts) CheckSameName(names, e.name, f);
    // Bit 0 of the general-purpose flags means encrypted. It is tested first, so an encrypted
    // entry is not also reported for its method.
    if (e.flags & 1)
      f.push_back({Severity::kError, "entry " + Quoted(e.name),
                   "is encrypted; the installer refuses the whole package"});
    else if (e.method != 0 && e.method != 8)
      f.push_back({Severity::kError, "entry " + Quoted(e.name),
                   "uses compression method " + std::to_string(e.method) +
                       "; the installer reads only stored (0) and deflated (8) entries and "
                       "refuses the whole package"});
  }

  // The extraction run installs the first (count - 1 - items) entries and
  // never looks at the rest: those must be exactly the setup file and the
  // items, which start-up finds by name.
  const int pre_count = 1 + static_cast<int>(setup.items.size());
  // With 8 entries and 3 items, pre_count is 4 and installed is 4: entries 0-3 go to the run, and
  // 4-7 must be the setup file and the items.
  const int installed = count - pre_count;
  if (installed <= 0)
    f.push_back({Severity::kError, "package",
                 "holds " + std::to_string(count) + " entries but the setup file pre-extracts " +
                     std::to_string(pre_count) + "; nothing is left to install and the install "
                     "fails"});

  // claimed marks the entries found by name. An item listed twice claims the same entry twice and
  // leaves a tail slot unclaimed, which the loop below reports.
  std::vector<bool> claimed(count, false);
  auto place = [&](const std::string& subject, std::string_view name) {
    int at = package.Locate(name);
    if (at < 0) {
      // Nothing is claimed for a name that is not found.
      f.push_back({Severity::kError, subject,
                   Quoted(name) + " is not in the package; the installer stops at start-up"});
      return;
    }
    claimed[at] = true;
    // An entry found before the boundary is installed by the run and also looked up at start-up,
    // and it pushes a character file into the tail.
    if (at < installed)
      f.push_back({Severity::kError, subject,
                   Quoted(name) + " is entry " + std::to_string(at + 1) + " of " +
                       std::to_string(count) + ", not among the last " +
                       std::to_string(pre_count) + "; the extraction run installs it as a "
                       "character file and leaves a character file out"});
  };
  place("setup file", kSetupEntryName);
  for (size_t i = 0; i < setup.items.size(); ++i)
    place("[preextractlist] item" + std::to_string(i), setup.items[i]);

  // std::max covers installed <= 0, where every entry lies in the tail and the loop starts at 0.
  for (int i = std::max(installed, 0); i < count; ++i)
    if (!claimed[i])
      f.push_back({Severity::kError, "entry " + Quoted(entries[i].name),
                   "is among the last " + std::to_string(pre_count) +
                       " entries, which the extraction run leaves alone, but is neither the "
                       "setup file nor a [preextractlist] item: it is never installed"});
  // Unclaimed entries before the boundary that sit under $preextractdir$/, in any letter case, are
  // still installed, only into a folder of that name, so this is a warning.
  for (int i = 0; i < std::max(installed, 0); ++i)
    if (!claimed[i] && StartsWithFolded(entries[i].name, kPreExtractFolder))
      f.push_back({Severity::kWarning, "entry " + Quoted(entries[i].name),
                   "is not on [preextractlist]; it is installed into the install folder under "
                   "$preextractdir$"});

  // Plugins, and setups without a vendor or type, name no character record, so the record checks
  // below are skipped.
  if (setup.IsPlugin() || !setup.vendor || !setup.type || setup.vendor->empty() ||
      setup.type->empty())
    return;
  const std::string& v = *setup.vendor;
  const std::string& t = *setup.type;
  // The record the installer writes; a package that carries one (an
  // installed character zipped as it is) is refused.
  if (const std::optional<std::string> own = RecordBelowInstallFolder(setup)) {
    const std::string key = czarchive::EntryKey(*own);
    // Compares EntryKey values, so the record is found in another letter case too. Only installed
    // entries are compared, because tail entries were judged above.
    for (int i = 0; i < std::max(installed, 0); ++i)
      if (czarchive::EntryKey(entries[i].name) == key)
        f.push_back({Severity::kError, "entry " + Quoted(entries[i].name),
                     "is where the installer writes the character's uninstall record (a package "
                     "made by zipping an installed character carries it); the installer refuses "
                     "the whole package"});
  }
  // Vendor AB and Type CD-01 give AB/CD-01/AB-CD-01.orv. It must be an installed entry, so one
  // that is absent or in the tail is an error.
  std::string record = v + "/" + t + "/" + v + "-" + t + ".orv";
  int at = package.Locate(record);
  if (at < 0 || at >= installed)
    f.push_back({Severity::kError, "entry " + Quoted(record),
                 "is missing from the character's files; the uninstaller lists only characters "
                 "whose .orv file sits beside their record"});
}

}  // namespace orvpack
