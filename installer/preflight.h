// What an install checks before it writes anything: that it has a real
// install folder, that the record and the uninstaller stay inside it where
// the uninstaller will find them, that no other character's record is in
// the way, that the package does not carry a record of its own, and that no
// symbolic link or junction lies on the way to anything it writes.
#pragma once

#include <optional>
#include <string>

namespace installer {

struct TInstallerContext;

/// Where the uninstall registration will put things, as the setup file's
/// UninstallInfoDir and UninstallExeDir name them after expansion.
struct TRegistrationLayout {
  std::string Record;          // the record's full path
  std::string Uninstaller;     // dropfig.exe's full path
  std::string RecordRelative;  // the record below the install folder, "\" separators
};

/// The layout of a character install, checked: both folders at or below the
/// install folder, and the record exactly two folders below the
/// uninstaller's. nullopt after a message.
std::optional<TRegistrationLayout> CheckRegistrationLayout(const TInstallerContext& context);

/// Every check above, for the run the context describes (after the dialogs,
/// before the first write). False after a message; then nothing was
/// written.
bool CheckBeforeInstall(const TInstallerContext& context);

}  // namespace installer
