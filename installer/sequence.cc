#include "installer/sequence.h"

#include <memory>
#include <optional>

#include "installer/dialogs.h"
#include "installer/extraction.h"
#include "installer/frontend.h"
#include "installer/preflight.h"
#include "installer/registration.h"
#include "installer/rollback.h"
#include "installer/startup.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/commcnst.h"
#include "myutils/inifile.h"
#include "myutils/silentui.h"

namespace installer {
namespace {

/// The front end of a silent run: no window at all.
class TSilentFrontEnd : public TFrontEnd {
 public:
  explicit TSilentFrontEnd(TSilentUserInterface& ui) : ui_(ui) {}
  void CreateMainWindow() override {}
  void DestroyMainWindow() override {}
  int RunDialog(const TDialogEntry&, TInstallerContext&) override { return platform::kIdYes; }
  void OpenProgress(std::string_view) override {}
  void SetProgressRange(uint16_t) override {}
  void SetProgressPosition(int32_t) override {}
  TPumpResult PumpMessages() override { return TPumpResult::kNothing; }
  void CloseProgress() override {}
  void Pause(uint32_t) override {}
  void ShowTextFile(std::string_view) override {}
  void Note(std::string_view text) override { ui_.Note(text); }

 private:
  TSilentUserInterface& ui_;
};

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

/// The final message of a successful install.
std::string FinalMessage(const TInstallOptions& o) {
  if (!o.ArchiveGiven) return texts::kInstallDone;
  if (o.InstallMode == 0) return Quoted(o.AppName) + texts::kOf + texts::kInstallDone;
  return Quoted(o.AppName) + texts::kPluginOf + texts::kPluginDone;
}

/// The folders besides the install folder that the run may change: those of
/// the uninstall record and of the uninstaller, and the Start-menu Programs
/// folder (the shortcut's folder may be made there).
std::vector<std::string> RegistrationFolders(const TInstallOptions& options) {
  std::vector<std::string> folders;
  const std::string setup = options.WorkDir + texts::kSetupFileName;
  constexpr uint32_t kValueBuffer = 32770;
  std::string info = IniReadString(setup, "options", "UninstallInfoDir", "", kValueBuffer);
  if (!info.empty()) {
    ExpandPathMacros(info, options);
    folders.push_back(FileDirWithSlash(info + texts::kRecordName));
  }
  std::string exe = IniReadString(setup, "options", "UninstallExeDir", "", kValueBuffer);
  if (!exe.empty()) {
    ExpandPathMacros(exe, options);
    folders.push_back(EnsureTrailingChar(exe, '\\'));
  }
  const std::string programs = GetProgramsFolder();
  if (!programs.empty()) folders.push_back(programs + "\\");
  return folders;
}

/// One note of what an undo did: what happened, the counts, the folder.
void NoteUndo(TFrontEnd& front, const TInstallOptions& options, const char* what,
              const TUndoCounts& counts) {
  if (!counts.Any()) return;
  std::string text = what;
  text += " (";
  text += texts::kRestoredFiles + (": " + IntToDec(counts.restored)) + ", ";
  text += texts::kRemovedFiles + (": " + IntToDec(counts.removed_files)) + ", ";
  text += texts::kRemovedFolders + (": " + IntToDec(counts.removed_folders)) + ") ";
  text += StripTrailingSlash(options.InstallDir);
  front.Note(text);
  if (counts.failed > 0) front.Note(texts::kUndoIncomplete);
}

/// The run after start-up; the mutex of archive mode is held by the caller.
void RunInstall(TInstallerContext& context, TFrontEnd& front,
                std::unique_ptr<platform::NamedMutex>& mutex, bool silent) {
  TInstallOptions& o = context.InstallOptions;
  const std::vector<std::string>& arguments = context.Arguments;
  const bool character = o.InstallMode == 0;

  if (o.ArchiveGiven) {
    bool existed = false;
    mutex = platform::Current().system->CreateNamedMutex(texts::kMutexName, &existed);
    if (existed) {
      ShowError(texts::kTwoInstallers);
      mutex.reset();
      InstallerTeardown(context, front);
      return;
    }
    const std::string archives = FileDirWithSlash(arguments[0]) + texts::kArchivesFolder;
    MakeDir(archives);
    platform::Current().fs->Copy(arguments[1], archives + FileNameOf(arguments[1]), true);
  }

  // A host that gives no answer may run the character: nothing is written.
  const std::optional<int32_t> running =
      character ? AskHost(WM_CHARACTER_RUNNING, o.Vendor, o.Type) : std::optional<int32_t>(0);
  if (!running || *running != 0) {
    ShowError(o.AppName + "(" + o.Vendor + "-" + o.Type + ")" +
              (running ? texts::kRunningSuffix : texts::kHostSilentSuffix));
    InstallerTeardown(context, front);
    return;
  }

  bool overwrite = false;
  if (IsAlreadyInstalled(context)) {
    if (AskUser(o.AppName + texts::kAlreadyInstalledSuffix, platform::kMbYesNo) == platform::kIdNo) {
      InstallerTeardown(context, front);
      return;
    }
    overwrite = true;
  }

  int r = platform::kIdYes;
  if (silent) {
    o.Silent = true;
  } else if (!o.ArchiveGiven) {
    if (!overwrite) {
      const std::string question = (character ? std::string(texts::kMainWindowTitle) : "") +
                                   Quoted(o.AppName) + texts::kConfirmSuffix;
      if (AskUser(question, platform::kMbYesNo) != platform::kIdYes) {
        InstallerTeardown(context, front);
        return;
      }
    }
    o.Silent = false;
    r = RunDialogs(context, front);
  } else {
    o.Silent = false;
    r = RunDialogs(context, front);
  }

  if (r == platform::kIdYes) {
    // Nothing is written before the package, its layout and the folders on
    // its way have been checked: the layout first, then every entry, while
    // the extraction run opens the package, then what the registration
    // writes.
    TPreflight preflight(context);
    // Nothing of an earlier install is lost before this one has succeeded:
    // what it replaces is set aside and comes back on any failure, and what
    // a killed earlier run into this folder left is undone first.
    TInstallJournal journal(o.InstallDir, o.Vendor, o.Type,
                            character ? RegistrationFolders(o) : std::vector<std::string>{});
    TExtractionRun extraction(context);
    if (!preflight.Check() ||
        !extraction.Open(&journal,
                         [&](std::string_view name) { return preflight.CheckEntry(name); }) ||
        !preflight.CheckRegistration()) {
      ShowError(texts::kInstallFailed);
      InstallerTeardown(context, front);
      return;
    }
    const TUndoCounts recovered = journal.RecoverEarlierRun();
    NoteUndo(front, o, texts::kRecovered, recovered);
    bool ok = !recovered.stopped && extraction.Run(front);
    if (ok && character)
      ok = RegisterUninstall(context, &journal) && CreateUninstallShortcut(context, &journal);
    if (ok)
      journal.Commit();
    else
      NoteUndo(front, o, texts::kRolledBack, journal.RollBack());
    if (ok) {
      if (!o.LastViewFile.empty() && !silent) front.ShowTextFile(o.LastViewFile);
      if (character) NotifyHost(WM_CHARACTER_INSTALLED, o.Vendor, o.Type);
      AskUser(FinalMessage(o), platform::kMbOk);
      context.ExitCode = 0;
    }
    if (context.ExitCode == 1) ShowError(texts::kInstallFailed);
  }
  InstallerTeardown(context, front);
}

}  // namespace

int InstallerMain(TInstallerContext& context, TFrontEnd& front) {
  std::vector<std::string>& arguments = context.Arguments;
  context.ExitCode = 1;
  const bool silent = arguments.size() > 1 && LowerStr(arguments[1]) == "-s";
  if (!silent) {
    if (InstallerStartup(context, front)) {
      std::unique_ptr<platform::NamedMutex> mutex;
      RunInstall(context, front, mutex, false);
    } else {
      // Start-up's own message said what failed; this one says that the
      // install did (a broken package ends like a failed extraction).
      ShowError(texts::kInstallFailed);
    }
    return context.ExitCode;
  }

  // A silent run: the switch is not an archive; nobody is asked, no window
  // is shown, every message goes to standard error and the log.
  arguments.erase(arguments.begin() + 1);
  TSilentUserInterface ui(SilentLogPath(texts::kSilentLogName));
  platform::ScopedServices services({nullptr, nullptr, &ui, nullptr, nullptr});
  TSilentFrontEnd silent_front(ui);
  ui.Note("install -s " + (arguments.size() > 1 ? arguments[1] : arguments[0]));
  if (InstallerStartup(context, silent_front)) {
    std::unique_ptr<platform::NamedMutex> mutex;
    RunInstall(context, silent_front, mutex, true);
  } else {
    ShowError(texts::kInstallFailed);
  }
  ui.Note("exit code " + IntToDec(context.ExitCode));
  return context.ExitCode;
}

bool IsAlreadyInstalled(const TInstallerContext& context) {
  const TInstallOptions& o = context.InstallOptions;
  if (o.InstallMode != 0) return false;
  const std::string d = FileDirWithSlash(context.Arguments[0]) + o.Vendor + "\\" + o.Type + "\\";
  return FileExistsAt(d + o.Vendor + "-" + o.Type + ".orv") && FileExistsAt(d + texts::kRecordName);
}

int32_t RunAndWait(std::string_view command_line) {
  return platform::Current().system->RunProcess(command_line, 1, true);
}

std::string NotepadCommandLine(std::string_view path) {
  const std::string windows = platform::Current().system->WindowsDirectory();
  if (windows.empty()) return {};
  return Quoted(StripTrailingSlash(windows) + "\\notepad.exe") + " " + Quoted(path);
}

void ShowInNotepad(std::string_view path) {
  const std::string command = NotepadCommandLine(path);
  if (!command.empty()) RunAndWait(command);
}

}  // namespace installer
