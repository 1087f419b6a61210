// The component object model's lifetime, the Start-menu Programs folder and
// shell links.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32Shell : public Shell {
 public:
  /// CoInitialize; its result is not examined.
  void Initialize() override;
  void Uninitialize() override;
  /// SHGetSpecialFolderLocation(CSIDL_PROGRAMS) and SHGetPathFromIDListA
  /// into 261 bytes; the item list is freed with the shell's task allocator.
  std::string ProgramsFolder() override;
  /// An IShellLinkA object, filled in the order path, working folder,
  /// arguments, show command, description, and saved through IPersistFile
  /// under LinkPath converted from the ANSI code page. Only the creation of
  /// the object decides the result.
  bool CreateShortcut(const TShortcutSetting& setting) override;
};

}  // namespace platform::win32
