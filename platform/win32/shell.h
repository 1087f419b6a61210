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
  /// SHGetSpecialFolderLocation(CSIDL_PROGRAMS) and SHGetPathFromIDListW;
  /// the item list is freed with the shell's task allocator. Empty when the
  /// path has no exact code-page-932 form.
  std::string ProgramsFolder() override;
  /// SHGetFolderPathW(CSIDL_LOCAL_APPDATA, made when missing). Empty when
  /// the path has no exact code-page-932 form.
  std::string LocalAppDataFolder() override;
  /// An IShellLinkW object, filled in the order path, working folder,
  /// arguments, show command, description, and saved through IPersistFile
  /// under LinkPath, every text converted exactly from code page 932. Only
  /// the creation of the object decides the result (and false when a text
  /// does not convert).
  bool CreateShortcut(const TShortcutSetting& setting) override;
};

}  // namespace platform::win32
