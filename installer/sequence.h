// The installer's main sequence and its helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace installer {

class TFrontEnd;
struct TInstallerContext;

/// The whole run: start-up, archive-mode preparations, host and
/// already-installed checks, confirmation and dialogs, extraction,
/// registration, the text file, the install notice, the final message and
/// teardown, acting on `context` and shown through `front`. Reads the
/// context's Arguments; returns (and leaves in its ExitCode) the process
/// exit code: 0 only after the final success message.
///
/// A first argument equal to "-s" after lower-casing makes a silent run on
/// the installer's own archive; "-s <archive>" a silent run in archive mode
/// on that archive. A silent run asks nothing and shows no window: every
/// message goes to standard error and to the log (TSilentUserInterface,
/// myutils/silentui.h); `front` is not used then.
int InstallerMain(TInstallerContext& context, TFrontEnd& front);

/// True when the character already has both its .orv file and an uninstall
/// record below the installer's own folder (never in plug-in mode).
bool IsAlreadyInstalled(const TInstallerContext& context);

/// Starts a command line and waits for it to end: its exit code, -1 when it
/// cannot be started.
int32_t RunAndWait(std::string_view command_line);

/// The command line that opens path in Notepad: Notepad by its full path in
/// the Windows folder, the file path quoted.
std::string NotepadCommandLine(std::string_view path);

/// Opens path in Notepad and waits until Notepad ends.
void ShowInNotepad(std::string_view path);

}  // namespace installer
