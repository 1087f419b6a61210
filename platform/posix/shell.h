// The shell services of the POSIX backend: the Start menu of the Wine prefix
// and shortcut files Wine and Windows read.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

class PosixShell : public Shell {
 public:
  /// Nothing to start: there is no component object model here.
  void Initialize() override {}
  void Uninitialize() override {}
  /// The Programs folder of the user's Start menu in the Wine prefix, as Wine
  /// 8 lays it out: "C:\users\<user>\AppData\Roaming\Microsoft\Windows\Start
  /// Menu\Programs" (reached through dosdevices), where <user> is $USER, or
  /// the account name when $USER is unset (Wine names root's folder "root").
  /// Made when missing. Empty when the prefix has no drive C:.
  std::string ProgramsFolder() override;
  /// The user's local application-data folder in the Wine prefix,
  /// "C:\users\<user>\AppData\Local" (made when missing, only for its
  /// owner). Where the prefix has no drive C:, "<home>/.local/state/orvela",
  /// made with mode 0700 and refused unless it is the user's own folder that
  /// nobody else may open.
  std::string LocalAppDataFolder() override;
  /// Writes the .lnk file (see SerializeShellLink). As with IShellLink, true
  /// says only that the link could be made; a failed save is not reported.
  bool CreateShortcut(const TShortcutSetting& setting) override;
};

}  // namespace platform::posix
