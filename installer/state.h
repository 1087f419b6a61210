// The installer's records and the context that holds the state its units
// share: the options read at start-up, what the uninstall registration
// placed, the command-line arguments, the process exit code and the dialog
// sequence.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/dialogs.h"

namespace installer {

/// The options of one install. All texts empty, numbers 0 and flags false
/// until start-up fills them.
struct TInstallOptions {
  /// The install folder: DefaultInstallDir expanded (self-extracting mode) or
  /// the installer's own folder (archive mode); the folder dialog may replace
  /// it; the extraction run gives it a trailing backslash.
  std::string InstallDir;
  /// Display name of the character.
  std::string AppName;
  /// The working folder, ending with a backslash.
  std::string WorkDir;
  /// Text file in the working folder shown after the install; empty for none.
  std::string LastViewFile;
  /// Passed to the archive reader for the extraction run; always false.
  bool ConfirmOverwrite = false;
  /// Passed to the archive reader for the extraction run; always true.
  bool UseFolders = false;
  /// A silent run: no window, no question, no pause.
  bool Silent = false;
  /// Entries extracted at start-up (the setup file and each pre-extraction
  /// item); the extraction run leaves that many at the archive's end alone.
  int32_t PreExtractedCount = 0;
  /// The file that holds the archive.
  std::string ArchivePath;
  /// [options] InstallMode: 0 = a character, anything else = a plug-in.
  int32_t InstallMode = 0;
  /// An archive was named on the command line (archive mode).
  bool ArchiveGiven = false;
  std::string Vendor;
  std::string Type;
};

/// What the uninstall registration placed.
struct TInstallStatus {
  /// Full path of the placed dropfig.exe; the shortcut's target.
  std::string UninstallerPath;
  /// Full path of the uninstall record.
  std::string UninstallRecordPath;
};

/// The installer's state for one run of the program: made by the program's
/// entry (WinMain, the console main, a test), which sets the arguments, and
/// handed to InstallerMain and the routines below it that use it. A fresh
/// one is empty: both records, no arguments, exit code 1.
struct TInstallerContext {
  /// The options read at start-up.
  TInstallOptions InstallOptions;
  /// What the uninstall registration placed.
  TInstallStatus InstallStatus;

  /// The command-line arguments: [0] the running program's path as the
  /// system reports it, then every argument split by SplitArguments (none
  /// empty). [0] is empty when the system could not give the program's path
  /// whole and in code page 932.
  std::vector<std::string> Arguments;

  /// The position in Arguments of the first argument that has no exact
  /// code-page-932 form (it holds a stand-in with '?' for what the code page
  /// lacks, for the message); 0 when every argument converted exactly.
  /// Start-up refuses to go on when it is not 0.
  size_t UnusableArgument = 0;

  /// The process exit code InstallerMain leaves: 1 from its start, 0 only
  /// once the final success message has been shown.
  int ExitCode = 1;

  /// The dialog sequence: filled slots form a prefix; the first slot of kind
  /// kNone ends it (BuildDialogList).
  std::array<TDialogEntry, kDialogSlots> DialogSequence{};

  /// The licence text loaded by LoadLicenceText, taken by the first licence
  /// dialog; nullopt when none is held.
  std::optional<std::string> LicenceText;
};

}  // namespace installer
