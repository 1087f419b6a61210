// The extraction run: the character's entries into the install folder, with
// the progress window, and the list of them in [INSTALLEDFILE] of the setup
// file.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace installer {

class TFrontEnd;
class TInstallJournal;
struct TInstallerContext;

/// Extracts every entry but the last PreExtractedCount into InstallDir (given
/// a trailing backslash first) of the context's InstallOptions, under the
/// front end's progress window, pumping messages between entries, and
/// records each one in [INSTALLEDFILE] of the setup file, which is emptied
/// first (no key of the package's own survives). True when all were
/// extracted and recorded; a record that cannot be written whole fails the
/// run, with a message. The record is complete in the file when this
/// returns, on every path. With a journal, every file replaced is set aside
/// and every file and folder made is noted there, so that the caller can
/// undo the run.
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
