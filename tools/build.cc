/*
 * Turns a build request into a package file. BuildPackage reads the stub, loads the setup file and
 * the source files, asks PlanPackage for the entries, and checks every entry name. Only then does
 * LoadEntries read each planned file into a ZipEntry, and AppendZip adds the ZIP after the stub's
 * bytes. Every problem goes into the shared findings; any error stops the build before the output
 * is opened, so a failed build writes nothing.
 */
#include "tools/build.h"

#include <map>
#include <memory>

#include "platform/platform.h"
#include "tools/check.h"
#include "tools/dostime.h"
#include "tools/plan.h"
#include "tools/setupvalues.h"
#include "tools/sourcetree.h"
#include "tools/textcodec.h"
#include "tools/zipwriter.h"

namespace orvpack {
namespace {

constexpr DosDateTime kEarliestDosTime{0x0021, 0};  // 1980-01-01 00:00:00

// Puts the date above the time so that one integer comparison orders two stamps in time, for
// example kEarliestDosTime gives 0x00210000.
uint32_t Order(DosDateTime t) { return (uint32_t{t.date} << 16) | t.time; }

/// Reads every planned file into a ZIP entry. A folder gets the newest time
/// of anything below it (folders have no readable time through the platform)
/// or, when empty, the writer's default.
bool LoadEntries(const std::vector<PlannedEntry>& plan, std::vector<ZipEntry>& entries,
                 Findings& findings) {
  std::map<std::string, DosDateTime> newest_below;  // folder name -> newest time
  entries.resize(plan.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    ZipEntry& e = entries[i];
    e.name = plan[i].name;
    // An empty source marks a folder: it gets no data, and its time is set by the loop after this
    // one.
    if (plan[i].source.empty()) continue;
    platform::FileTime written;
    if (!ReadWholeFile(plan[i].source, e.data, &written)) {
      findings.push_back({Severity::kError, SjisToUtf8(plan[i].source), "cannot read this file"});
      // Stops at the first unreadable file; BuildPackage then returns false before anything is
      // written.
      return false;
    }
    std::optional<DosDateTime> time = DosTimeOf(written);
    if (!time) {
      findings.push_back({Severity::kWarning, SjisToUtf8(plan[i].source),
                          "its time lies outside what a ZIP can store; stored as 1980-01-01"});
      time = kEarliestDosTime;
    }
    e.time = *time;
    // '/' (0x2F) is never the second byte of a Shift-JIS character.
    for (size_t slash = e.name.find('/'); slash != std::string::npos;
         slash = e.name.find('/', slash + 1)) {
      // Each '/' ends a folder prefix, so "AB/CD-01/x" raises both "AB/" and "AB/CD-01/".
      // operator[] first adds a folder it has not seen, with the default time.
      DosDateTime& folder = newest_below[e.name.substr(0, slash + 1)];
      if (Order(e.time) > Order(folder)) folder = e.time;
    }
  }
  // Only names ending in '/' take a time from the map; a folder with no file below it keeps its
  // default time.
  for (ZipEntry& e : entries)
    if (auto it = newest_below.find(e.name); e.name.ends_with('/') && it != newest_below.end())
      e.time = it->second;
  return true;
}

bool WriteWholeFile(std::string_view path, const std::string& bytes) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kCreateAlways);
  return file && file->Write(bytes.data(), bytes.size());
}

}  // namespace

bool BuildPackage(const BuildRequest& request, Findings& findings) {
  std::string package;
  if (!ReadWholeFile(request.stub, package)) {
    findings.push_back({Severity::kError, SjisToUtf8(request.stub), "cannot read the stub"});
    return false;
  }
  SetupValues setup;
  std::vector<SourceFile> files;
  // The || short-circuits, so the files are collected only when the setup file has loaded.
  if (!LoadSetupValues(request.setup, setup, findings) ||
      !CollectSourceFiles(request.files, files, findings))
    return false;

  std::vector<PlannedEntry> plan = PlanPackage(files, request.setup, setup, request.pre, findings);
  czarchive::TEntryNameSet names;
  // Both checks run for every name, so one build reports all bad names. HasError then also sees
  // any errors PlanPackage added.
  for (const PlannedEntry& p : plan) {
    CheckEntryName(p.name, findings);
    CheckSameName(names, p.name, findings);
  }
  if (HasError(findings)) return false;

  std::vector<ZipEntry> entries;
  if (!LoadEntries(plan, entries, findings)) return false;
  if (!FitsClassicZip(entries, package.size())) {
    findings.push_back({Severity::kError, "package",
                        "too large for a ZIP without extensions (65,535 entries, 4 GiB)"});
    return false;
  }
  AppendZip(package, entries);
  if (!WriteWholeFile(request.output, package)) {
    findings.push_back({Severity::kError, SjisToUtf8(request.output), "cannot write the package"});
    return false;
  }
  return true;
}

}  // namespace orvpack
