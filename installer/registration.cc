#include "installer/registration.h"

#include "installer/fileversion.h"
#include "installer/startup.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"

namespace installer {

bool RegisterUninstall() {
  const std::string setup = InstallOptions.WorkDir + texts::kSetupFileName;
  SelectProfile(setup, "options");
  std::string dir = ProfileReadStr("UninstallInfoDir", "");
  if (dir.empty()) {
    ShowError(texts::kBadUninstallInfoDir);
    return false;
  }
  ExpandPathMacros(dir);
  const std::string record = dir + texts::kRecordName;
  if (FileExistsAt(record)) DeleteFileAny(record);
  MoveFileByCopy(setup, record);
  InstallStatus.UninstallRecordPath = record;
  return InstallUninstaller(record);
}

bool InstallUninstaller(std::string_view record_path) {
  const std::string source = InstallOptions.WorkDir + texts::kUninstallerSource;
  SelectProfile(record_path, "options");
  std::string dir = ProfileReadStr("UninstallExeDir", "");
  if (dir.empty()) {
    ShowError(texts::kBadUninstallExeDir);
    return false;
  }
  ExpandPathMacros(dir);
  const std::string target = EnsureTrailingChar(dir, '\\') + texts::kUninstallerName;
  // Only a newer uninstaller makes way first; a failed deletion keeps the
  // installed one.
  if (FileExistsAt(target) && CompareFileVersions(source, target) && !DeleteFileAny(target))
    return true;
  MoveFileByCopy(source, target);
  InstallStatus.UninstallerPath = target;
  return true;
}

bool CompareFileVersions(std::string_view a, std::string_view b) {
  const std::string va = GetFileVersionStr(a);
  const std::string vb = GetFileVersionStr(b);
  if (va.empty()) return false;
  if (vb.empty()) return true;
  for (int field = 0; field < 3; ++field) {
    std::string fa, fb;
    NthField(fa, va, ".", field);
    NthField(fb, vb, ".", field);
    // Text order over unsigned bytes: "10" sorts before "9".
    const int order = fa.compare(fb);
    if (order > 0) return true;
    if (order < 0) return false;
  }
  return false;
}

bool CreateUninstallShortcut() {
  const std::string programs = GetProgramsFolder();
  // Without the Programs folder the shortcut would go to a folder at the root
  // of the current drive; the install goes on without it.
  if (programs.empty()) return true;
  const std::string folder = programs + "\\" + texts::kShortcutFolder;
  TShortcutSetting setting;
  setting.LinkPath = folder + "\\" + texts::kShortcutFile;
  setting.TargetPath = InstallStatus.UninstallerPath;
  setting.WorkingDirectory = FileDirWithSlash(InstallStatus.UninstallerPath);
  setting.ShowCmd = 1;
  if (!IsDirectory(folder)) MakeDir(folder);
  return CreateShortcut(setting);
}

}  // namespace installer
