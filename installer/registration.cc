#include "installer/registration.h"

#include "installer/fileversion.h"
#include "installer/rollback.h"
#include "installer/startup.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/inifile.h"

namespace installer {

bool RegisterUninstall(TInstallerContext& context, TInstallJournal* journal) {
  const std::string setup = context.InstallOptions.WorkDir + texts::kSetupFileName;
  SelectProfile(setup, "options");
  std::string dir = ProfileReadStr("UninstallInfoDir", "");
  if (dir.empty()) {
    ShowError(texts::kBadUninstallInfoDir);
    return false;
  }
  ExpandPathMacros(dir, context.InstallOptions);
  const std::string record = dir + texts::kRecordName;
  // Set aside, the earlier record comes back if the install fails; where it
  // cannot be, it is deleted as it always was.
  if (FileExistsAt(record) && !(journal && journal->SetAside(record))) DeleteFileAny(record);
  // A record that is not there whole could not remove the character: the
  // install fails (and is undone) rather than leave one.
  if (!MoveFileByCopy(setup, record)) {
    ShowError(std::string(texts::kRecordWriteFailed) + "\r\n" + record);
    // What a failed copy left there goes with the undo (or at once).
    if (FileExistsAt(record)) {
      if (journal)
        journal->FileCreated(record);
      else
        DeleteFileAny(record);
    }
    IniForgetFiles();
    return false;
  }
  if (journal) journal->FileCreated(record);
  // The profile routines keep the setup file's text, with its whole
  // [INSTALLEDFILE] list, for later reads; it is gone now, and the record is
  // read next: keep one such text in memory, not two.
  IniForgetFiles();
  context.InstallStatus.UninstallRecordPath = record;
  return InstallUninstaller(context, record, journal);
}

bool InstallUninstaller(TInstallerContext& context, std::string_view record_path,
                        TInstallJournal* journal) {
  const std::string source = context.InstallOptions.WorkDir + texts::kUninstallerSource;
  SelectProfile(record_path, "options");
  std::string dir = ProfileReadStr("UninstallExeDir", "");
  if (dir.empty()) {
    ShowError(texts::kBadUninstallExeDir);
    return false;
  }
  ExpandPathMacros(dir, context.InstallOptions);
  const std::string target = EnsureTrailingChar(dir, '\\') + texts::kUninstallerName;
  // Only a newer uninstaller makes way first; a failed deletion keeps the
  // installed one. Any other is overwritten by the copy. With a journal the
  // installed one makes way by being set aside, whatever its version, so
  // that it comes back if the install fails.
  if (FileExistsAt(target) && !(journal && journal->SetAside(target)) &&
      CompareFileVersions(source, target) && !DeleteFileAny(target))
    return true;
  if (MoveFileByCopy(source, target) && journal) journal->FileCreated(target);
  context.InstallStatus.UninstallerPath = target;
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

bool CreateUninstallShortcut(const TInstallerContext& context, TInstallJournal* journal) {
  const std::string programs = GetProgramsFolder();
  // Without the Programs folder the shortcut would go to a folder at the root
  // of the current drive; the install goes on without it.
  if (programs.empty()) return true;
  const std::string folder = programs + "\\" + texts::kShortcutFolder;
  TShortcutSetting setting;
  setting.LinkPath = folder + "\\" + texts::kShortcutFile;
  const std::string& uninstaller = context.InstallStatus.UninstallerPath;
  setting.TargetPath = uninstaller;
  setting.WorkingDirectory = FileDirWithSlash(uninstaller);
  setting.ShowCmd = 1;
  if (!journal) {
    if (!IsDirectory(folder)) MakeDir(folder);
    return CreateShortcut(setting);
  }
  if (!IsDirectory(folder)) journal->MakeFolder(folder);
  if (FileExistsAt(setting.LinkPath)) journal->SetAside(setting.LinkPath);
  const bool made = CreateShortcut(setting);
  if (FileExistsAt(setting.LinkPath)) journal->FileCreated(setting.LinkPath);
  return made;
}

}  // namespace installer
