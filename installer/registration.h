// The uninstall registration: the setup file becomes the uninstall record,
// the uninstaller is placed (version-aware) and linked from the Start menu.
#pragma once

#include <string>
#include <string_view>

namespace installer {

class TInstallJournal;
struct TInstallerContext;

/// Moves the setup file to <UninstallInfoDir>uinstall.ini and places the
/// uninstaller, noting both in the context's InstallStatus. False after a
/// message. With a journal, a record and an
/// uninstaller already there are set aside instead of deleted or
/// overwritten, and what is placed is noted, so that the caller can undo it.
bool RegisterUninstall(TInstallerContext& context, TInstallJournal* journal = nullptr);

/// Moves dropfig.ex_ from the working folder to <UninstallExeDir>\dropfig.exe
/// (read from the record), deleting an older installed one first. False
/// after a message.
bool InstallUninstaller(TInstallerContext& context, std::string_view record_path,
                        TInstallJournal* journal = nullptr);

/// True when a's FileVersion is strictly newer than b's, comparing the first
/// three dotted fields as texts.
bool CompareFileVersions(std::string_view a, std::string_view b);

/// The Start-menu shortcut to the uninstaller placed (the context's
/// InstallStatus.UninstallerPath). True unless the
/// shell-link object could not be made. Without a Programs folder the
/// shortcut is skipped (true). With a journal, a shortcut already there is
/// set aside and the folder and shortcut made are noted.
bool CreateUninstallShortcut(const TInstallerContext& context, TInstallJournal* journal = nullptr);

}  // namespace installer
