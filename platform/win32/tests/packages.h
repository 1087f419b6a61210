// What the end-to-end tests of the Windows programs share: a package built
// from a source folder with this build's install.exe as its stub, and where
// the installer puts its Start-menu shortcut.
#pragma once

#include <string>
#include <vector>

namespace wintest {

/// Builds `output` from `source`: the character's files in source\files,
/// the setup file source\setup.ini, and the pre-extracted files named by
/// `pre` (relative to source). The stub is this build's install.exe. False
/// (with the findings on standard error) when the package could not be made.
bool BuildPackageFrom(const std::wstring& source, const std::vector<std::wstring>& pre,
                      const std::wstring& output);

/// The Start-menu folder of the uninstaller's shortcut, and the shortcut,
/// by their UTF-16 paths in the current user's Programs folder.
std::wstring ShortcutFolderPath();
std::wstring ShortcutPath();

}  // namespace wintest
