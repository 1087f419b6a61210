// The extraction run: the character's entries into the install folder, with
// the progress window, and the list of them in [INSTALLEDFILE] of the setup
// file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class TZlibArchiver;

namespace installer {

class TFrontEnd;
class TInstallJournal;
struct TInstallerContext;

/// One extraction run of the character's entries, in two steps: the package
/// opened and every entry checked before anything is written (Open), then
/// the entries extracted (Run).
class TExtractionRun {
 public:
  explicit TExtractionRun(TInstallerContext& context);
  ~TExtractionRun();
  TExtractionRun(const TExtractionRun&) = delete;
  TExtractionRun& operator=(const TExtractionRun&) = delete;

  /// Looks at the name of each entry the run writes; false refuses the
  /// package (the check has said why).
  using TEntryCheck = std::function<bool(std::string_view name)>;
  /// Opens the package and checks every entry: the reader's own checks,
  /// then `check` on each entry the run writes (all but the last
  /// PreExtractedCount). With a journal, every file the run replaces is set
  /// aside and every file and folder it makes is noted there, so that the
  /// caller can undo the run; a folder whose every file the run replaces is
  /// set aside whole. False after a message; nothing is written.
  bool Open(TInstallJournal* journal = nullptr, TEntryCheck check = {});

  /// Extracts every entry but the last PreExtractedCount into InstallDir
  /// (given a trailing backslash first) of the context's InstallOptions,
  /// under the front end's progress window, pumping messages between
  /// entries, and records each one in [INSTALLEDFILE] of the setup file,
  /// which is emptied first (no key of the package's own survives). True
  /// when all were extracted and recorded; a record that cannot be written
  /// whole fails the run, with a message. The record is complete in the
  /// file when this returns, on every path.
  bool Run(TFrontEnd& front);

 private:
  TInstallerContext& context_;
  std::unique_ptr<TZlibArchiver> reader_;
  uint32_t count_ = 0;  // the archive's entries; 0 when it did not open
};

/// Open and Run in one.
bool ExtractCharacter(TInstallerContext& context, TFrontEnd& front,
                      TInstallJournal* journal = nullptr);

/// The [INSTALLEDFILE] keys of one run, gathered in memory and written into
/// the setup file in one go: the file then holds exactly what writing the
/// keys one by one would have made, at the cost of one write.
class TInstalledFileRecord {
 public:
  explicit TInstalledFileRecord(std::string setup_path) : setup_path_(std::move(setup_path)) {}
  /// Adds item<index>=value (value with "/" turned into "\", up to a zero
  /// byte). False, adding nothing, for a value the list cannot hold as one
  /// item: an empty one, or one with a line break.
  bool Add(int index, std::string_view entry_name);
  /// Writes the keys gathered since the last flush; false when the file
  /// could not be written whole.
  bool Flush();
  /// Flushes what is left.
  ~TInstalledFileRecord() { Flush(); }

 private:
  std::string setup_path_;
  /// The keys gathered, as the lines "item<k>=<name>\r\n" they become.
  std::string pending_;
};

}  // namespace installer
