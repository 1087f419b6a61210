// The uninstaller's way out once no character is left: its Start-menu
// shortcut goes, and then its own file.
//
// The Windows program cannot delete its own file while it runs, so it writes
// a batch file beside itself and starts it hidden before it ends. The batch
// file tries to delete the program, waiting a second between attempts for it
// to end (a bounded number of times), and then deletes itself. The batch
// file is plain ASCII; the paths reach it as quoted arguments of the command
// line, which the system passes in UTF-16, so they arrive exactly whatever
// the console's code page, and neither the current folder nor the program's
// file name matters.
#pragma once

#include <string>
#include <string_view>

namespace uninstaller {

/// The name of the batch file, written into the uninstaller's folder.
inline constexpr char kBatchName[] = "dropfig.bat";
/// Attempts to delete the program before the batch file gives up.
inline constexpr int kDeleteAttempts = 60;

/// What SelfDelete deletes and how.
struct TSelfDeletion {
  /// The uninstaller's file, by its full path.
  std::string program;
  /// The system folder holding cmd.exe and ping.exe, without a trailing
  /// backslash; empty: they are looked for on the search path.
  std::string system_folder;
  /// True: the program is the running one, deleted by the batch file after
  /// it has ended. False: the file is deleted at once (the console program
  /// removing the Windows uninstaller installed beside the characters).
  bool through_batch = true;
};

/// Deletes the uninstaller's Start-menu shortcut and, when it is empty
/// then, the shortcut's folder. Always 1.
int RemoveUninstallShortcut();

/// The batch file's text, CR LF line ends: it deletes its first argument
/// (retrying), using its second to wait, then its third (itself).
std::string SelfDeleteBatch();
/// The command line that runs the batch file with its three arguments.
std::string BatchCommandLine(std::string_view batch, std::string_view program,
                             std::string_view system_folder);
/// True when a path can stand quoted in that command line as it is: a '%'
/// could be taken for a variable, a wildcard would widen a deletion.
bool CanNameInCommandLine(std::string_view path);

/// RemoveUninstallShortcut, then the deletion `how` describes.
/// False when the batch file could not be written or started, or the file
/// could not be deleted; also, with a message, when the program's path
/// cannot be named in the batch file's command line (CanNameInCommandLine).
bool SelfDelete(const TSelfDeletion& how);

}  // namespace uninstaller
