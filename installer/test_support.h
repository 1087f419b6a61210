// Shared pieces of the installer's native tests: a front end that records
// what the core asks of it and answers from a script, fakes for the
// registry and the shell, packages built with the project's ZIP writer, and
// a fixture that gives each test a scratch world (temporary folder, program
// folder, Programs folder) with fresh installer state.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installer/dialogs.h"
#include "installer/frontend.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "installer/version_image.h"
#include "myutils/MyUtils.h"
#include "myutils/inifile.h"
#include "platform/platform.h"
#include "platform/testing/fake_registry.h"
#include "platform/testing/fakes.h"
#include "tests/scratch.h"
#include "tools/zipwriter.h"

namespace installer::testing {

using orvpack::ZipEntry;

/// Records every call; answers dialogs from a queue (6 when empty) and
/// reports the quit message at the pumps a test names.
class FakeFrontEnd : public TFrontEnd {
 public:
  static constexpr platform::WindowHandle kMainWindow = 0x1234;

  /// Its main window, 0x1234, becomes the message owner.
  void CreateMainWindow() override {
    calls.push_back("CreateMainWindow");
    SetMessageOwner(kMainWindow);
  }
  void DestroyMainWindow() override {
    calls.push_back("DestroyMainWindow");
    quit_posted = true;
  }
  int RunDialog(const TDialogEntry& entry, TInstallerContext&) override {
    calls.push_back(std::string("RunDialog ") + entry.Name);
    if (on_dialog) on_dialog(entry);
    if (dialog_results.empty()) return platform::kIdYes;
    const int result = dialog_results.front();
    dialog_results.pop_front();
    return result;
  }
  void OpenProgress(std::string_view caption) override {
    calls.push_back("OpenProgress " + std::string(caption));
  }
  void SetProgressRange(uint16_t maximum) override { range = maximum; }
  void SetProgressPosition(int32_t position) override { positions.push_back(position); }
  TPumpResult PumpMessages() override {
    ++pumps;
    if (on_pump) on_pump(pumps);
    if (quit_posted) {
      quit_posted = false;
      return TPumpResult::kQuit;
    }
    return TPumpResult::kNothing;
  }
  void CloseProgress() override { calls.push_back("CloseProgress"); }
  void Pause(uint32_t milliseconds) override {
    calls.push_back("Pause " + std::to_string(milliseconds));
  }
  void ShowTextFile(std::string_view path) override {
    calls.push_back("ShowTextFile " + std::string(path));
  }
  void Note(std::string_view text) override { calls.push_back("Note " + std::string(text)); }

  /// True when a call starting with prefix was made.
  bool Called(std::string_view prefix) const {
    for (const std::string& c : calls)
      if (c.starts_with(prefix)) return true;
    return false;
  }

  std::vector<std::string> calls;
  std::deque<int> dialog_results;
  std::function<void(const TDialogEntry&)> on_dialog;
  /// Called with the 1-based number of each pump before it answers.
  std::function<void(int)> on_pump;
  bool quit_posted = false;
  int pumps = 0;
  int range = -1;
  std::vector<int32_t> positions;
};

/// HKEY_CURRENT_USER with at most the host application's key.
class FakeRegistry : public platform::testing::FakeRegistry {
 public:
  /// The InstallPath value; nullopt: the key is missing.
  std::optional<std::string> install_path;

  platform::RegKey OpenKey(platform::RegHandle root, std::string_view subkey,
                           uint32_t access) override {
    // The key as install_path describes it at this moment.
    RemoveKey(platform::kHkeyCurrentUser, texts::kHostKey);
    if (install_path)
      SetValue(platform::kHkeyCurrentUser, texts::kHostKey, texts::kHostValue, *install_path + '\0');
    return platform::testing::FakeRegistry::OpenKey(root, subkey, access);
  }
};

/// The Programs folder a test chooses; shortcuts recorded, not written.
class FakeShell : public platform::Shell {
 public:
  void Initialize() override {}
  void Uninitialize() override {}
  std::string ProgramsFolder() override { return programs; }
  std::string LocalAppDataFolder() override { return local_app_data; }
  bool CreateShortcut(const platform::TShortcutSetting& setting) override {
    shortcuts.push_back(setting);
    if (!result) return false;
    if (write_links) {
      // A file that stands for the link: its target.
      std::unique_ptr<platform::File> link =
          platform::Current().fs->Open(setting.LinkPath, platform::OpenMode::kCreateAlways);
      if (link) link->Write(setting.TargetPath.data(), setting.TargetPath.size());
    }
    return true;
  }
  std::string programs;
  /// The user's private folder, where journals are kept.
  std::string local_app_data;
  std::vector<platform::TShortcutSetting> shortcuts;
  /// Each shortcut is also written as a file holding its target.
  bool write_links = false;
  /// What CreateShortcut answers (false: the shell-link object failed).
  bool result = true;
};

using orvpack::Entry;

inline constexpr char kStub[] = "MZ-installer-stub";
/// 表示 (its second byte of 表 is a backslash byte)
inline constexpr char kName[] = "\x95\x5c\x8e\xa6";

/// A setup file for a character AB/CD-01, line by line.
inline std::vector<std::string> SetupLines() {
  return {"[options]",
          "DefaultInstallDir=($ORVELADIR)",
          "InstallMode=0",
          std::string("AppName=") + kName,
          "Vendor=AB",
          "Type=CD-01",
          "Dialogs=FOLDERSELECT",
          "UninstallInfoDir=($INSTALLDIR)\\AB\\CD-01\\",
          "UninstallExeDir=($INSTALLDIR)",
          "Version=1",
          "[preextractlist]",
          "item0=$preextractdir$\\dropfig.ex_"};
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// Sets the value of `key=` in the lines (adding it to [options] when
/// missing); an empty value drops the line.
inline void SetKey(std::vector<std::string>& lines, const std::string& key,
                   const std::string& value) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (!it->starts_with(key + "=")) continue;
    if (value.empty())
      lines.erase(it);
    else
      *it = key + "=" + value;
    return;
  }
  if (!value.empty()) lines.insert(lines.begin() + 1, key + "=" + value);
}

/// A package's parts: character entries, then the setup file and the
/// pre-extracted files, as orvpack lays them out.
struct PackageContents {
  std::vector<ZipEntry> files{Entry("AB/", ""), Entry("AB/CD-01/", ""),
                              Entry("AB/CD-01/AB-CD-01.orv", "[character]\r\n"),
                              Entry("AB/CD-01/a/b/c.dat", "ccc")};
  std::vector<std::string> setup = SetupLines();
  /// name in $preextractdir$/ -> contents; the setup file comes first.
  std::vector<std::pair<std::string, std::string>> pre{{"dropfig.ex_", "MZ-uninstaller"}};
  bool include_setup = true;

  std::string Bytes() const {
    std::vector<ZipEntry> entries = files;
    if (include_setup)
      entries.push_back(Entry("$preextractdir$/_$$$setting$$$_.ini", Join(setup)));
    for (const auto& [name, data] : pre) entries.push_back(Entry("$preextractdir$/" + name, data));
    std::string out = kStub;
    orvpack::AppendZip(out, entries);
    return out;
  }
};

/// A scratch world for one test, with the installer's state fresh:
///   temp\      the temporary folder (GetTempPathA)
///   bin\       the installer's own folder (install.exe lives there)
///   host\      the host application's folder (the registry's InstallPath)
///   programs\  the Start-menu Programs folder
///   appdata\   the user's local application-data folder
class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest()
      : system(platform::Current().system),
        services({nullptr, &registry, &ui, &shell, &system}) {
    scratch.Write("temp/.keep", "");
    scratch.Write("bin/.keep", "");
    scratch.Write("host/.keep", "");
    scratch.Write("programs/.keep", "");
    scratch.Write("appdata/.keep", "");
    system.temp_path = scratch.Path("temp/");
    system.program_path = scratch.Path("bin/install.exe");
    system.windows_directory = "C:\\windows";
    system.tick_count = 4242;
    system.local_mutexes = true;
    registry.install_path = scratch.Path("host/");
    shell.programs = scratch.Path("programs");
    shell.local_app_data = scratch.Path("appdata");
    Reset();
  }
  ~InstallerTest() override { Reset(); }

  void Reset() {
    context = TInstallerContext();
    SetMessageOwner(0);
    SelectProfile("", "");
    IniForgetFiles();
  }

  /// A further run in the same test: fresh state, boxes and front end, and a
  /// working folder of its own.
  void NextRun() {
    Reset();
    ui.shown.clear();
    front = FakeFrontEnd();
    ++*system.tick_count;
  }

  /// The working folder of the run, with the tick count it sees.
  std::string WorkRel(const std::string& rel = "") const {
    return "temp/$$TMP$$" + std::to_string(*system.tick_count) + "/" + rel;
  }
  std::string WorkDir() const { return scratch.Path(WorkRel()); }

  /// Writes the package and sets the command line: self-extracting (the
  /// package is the installer) or archive mode (install.exe <package>).
  void UsePackage(const PackageContents& contents, bool archive_mode = false,
                  const std::string& first_arg = "") {
    if (archive_mode) {
      scratch.Write("dl/package.exe", contents.Bytes());
      scratch.Write("bin/install.exe", kStub);
      context.Arguments = {scratch.Path("bin/install.exe")};
      if (!first_arg.empty()) context.Arguments.push_back(first_arg);
      context.Arguments.push_back(scratch.Path("dl/package.exe"));
    } else {
      scratch.Write("bin/install.exe", contents.Bytes());
      context.Arguments = {scratch.Path("bin/install.exe")};
      if (!first_arg.empty()) context.Arguments.push_back(first_arg);
    }
  }

  /// The texts of every message box shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.shown) texts.push_back(m.text);
    return texts;
  }

  testing_support::ScratchDir scratch;
  platform::testing::ScriptedSystem system;
  FakeRegistry registry;
  platform::testing::RecordingUserInterface ui;
  FakeShell shell;
  platform::ScopedServices services;
  /// The run's state, fresh for each run; `front` is the front end handed
  /// to the routines with it.
  TInstallerContext context;
  FakeFrontEnd front;
};

}  // namespace installer::testing
