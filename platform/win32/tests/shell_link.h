// Reads a shell-link file back through the shell's own IShellLinkA, so a
// test can tell what Windows will make of a .lnk file.
#pragma once

#include <optional>
#include <string>

namespace wintest {

/// The fields of a .lnk file as IShellLinkA gives them (code page 932).
/// The show command is not among them: see StoredShowCommand.
struct LinkFields {
  std::string path, arguments, working_directory, description;
};

/// Loads the file (its name in the ANSI code page) with IPersistFile::Load;
/// nullopt when the shell cannot load it. The calling thread must have
/// initialised COM.
std::optional<LinkFields> LoadShellLink(const std::string& link_path);

/// The show command stored in a .lnk file's header (the 32-bit field at
/// offset 0x3C), or -1 when the file is shorter. Known Wine difference: Wine
/// 8's IPersistFile::Load ignores that field and always reports
/// SW_SHOWNORMAL, where Windows reports what the file holds; tests read the
/// field itself.
int StoredShowCommand(const std::string& link_path);

}  // namespace wintest
