// What the uninstaller's native tests share: a scratch install folder with
// records written into it, the real file system behind a wrapper that fails
// chosen operations, a person who answers message boxes (recorded), a host
// that may run characters, a Start menu in the scratch folder and the list
// dialog in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/commcnst.h"
#include "platform/testing/fakes.h"
#include "tests/scratch.h"
#include "uninstaller/charlist.h"
#include "uninstaller/context.h"
#include "uninstaller/memorylist.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/texts.h"

namespace uninstaller::testing {

/// A Start menu whose Programs folder is a given folder.
class FolderShell : public platform::Shell {
 public:
  explicit FolderShell(std::string programs, std::string local_app_data = "")
      : programs_(std::move(programs)), local_app_data(std::move(local_app_data)) {}
  void Initialize() override {}
  void Uninitialize() override {}
  std::string ProgramsFolder() override { return programs_; }
  std::string LocalAppDataFolder() override { return local_app_data; }
  bool CreateShortcut(const platform::TShortcutSetting&) override { return false; }

 private:
  std::string programs_;

 public:
  /// The user's private folder, where journals are kept.
  std::string local_app_data;
};

/// The wrapped real file system, also recording which folders were listed.
class ListingFileSystem : public platform::testing::FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  bool ListDirectory(std::string_view path,
                     const std::function<void(const platform::DirEntry&)>& visit) override {
    listed.emplace_back(path);
    return FaultyFileSystem::ListDirectory(path, visit);
  }
  std::vector<std::string> listed;
};

/// One message the host received.
struct HostMessage {
  uint32_t message;
  std::string vendor, type;
  friend bool operator==(const HostMessage&, const HostMessage&) = default;
};

/// A host application that runs the characters in `running` and records
/// every message, with the character it was about (read from the named
/// block, as the host reads it).
struct FakeHost {
  FakeHost() {
    desktop.AddHostWindow(0);
    desktop.windows[0].answer = [this](uint32_t message) -> intptr_t {
      // "<Vendor>|<Type>" followed by two zero bytes.
      const std::string text = desktop.block.substr(0, desktop.block.find('\0'));
      const size_t bar = text.find('|');
      const std::string vendor = text.substr(0, bar), type = text.substr(bar + 1);
      received.push_back({message, vendor, type});
      if (message != WM_CHARACTER_RUNNING) return 0;
      for (const std::string& code : running)
        if (code == vendor + "-" + type) return 1;
      return 0;
    };
  }
  platform::testing::FakeDesktop desktop;
  std::vector<std::string> running;  // "Vendor-Type"
  std::vector<HostMessage> received;
};

/// The contents of one uninstall record.
struct Record {
  std::string vendor = "AB", type = "CD-01", app_name = "Sample";
  std::string version = "1";  // "<none>" leaves the key out
  std::vector<std::string> items;
};

class UninstallerTest : public ::testing::Test {
 protected:
  UninstallerTest() { scratch_.Write("Programs/.keep", ""); }
  ~UninstallerTest() override { SelectProfile("", ""); }

  /// Writes `record` as <rel>/uinstall.ini (rel with slashes, below the
  /// scratch folder) and, unless orv is false, its <Vendor>-<Type>.orv.
  /// The record's full path.
  std::string WriteRecord(const std::string& rel, const Record& record, bool orv = true) {
    std::string text = "[options]\r\n";
    text += "AppName=" + record.app_name + "\r\nVendor=" + record.vendor + "\r\nType=" +
            record.type + "\r\n";
    if (record.version != "<none>") text += "Version=" + record.version + "\r\n";
    text += "[INSTALLEDFILE]\r\n";
    for (size_t n = 0; n < record.items.size(); ++n)
      text += "item" + std::to_string(n) + "=" + record.items[n] + "\r\n";
    scratch_.Write(rel + "/uinstall.ini", text);
    if (orv) scratch_.Write(rel + "/" + record.vendor + "-" + record.type + ".orv", "orv");
    return scratch_.Path(rel + "/uinstall.ini");
  }
  /// Fills the list from the records two levels below `rel`.
  void Scan(const std::string& rel = "Host") {
    ScanForRecords(characters_, scratch_.Path(rel.empty() ? "" : rel + "/"));
  }
  std::vector<std::string> Texts() const { return list_.texts(); }
  /// The texts of the message boxes shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.shown) texts.push_back(message.text);
    return texts;
  }
  /// Puts the uninstaller's Start-menu shortcut in place, and tells
  /// whether it is there.
  void WriteShortcut() {
    const std::string folder = shell_.ProgramsFolder() + "\\" + texts::kShortcutFolder;
    MakeDir(folder);
    platform::Current().fs->Open(folder + "\\" + texts::kShortcutName,
                                 platform::OpenMode::kCreateAlways);
  }
  bool ShortcutExists() {
    return FileExistsAt(shell_.ProgramsFolder() + "\\" + texts::kShortcutFolder + "\\" +
                        texts::kShortcutName);
  }
  bool Exists(const std::string& rel) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(scratch_.Native(rel), ignored));
  }

  testing_support::ScratchDir scratch_;
  ListingFileSystem fs_{platform::RealServices().fs};
  platform::testing::RecordingUserInterface ui_;
  FolderShell shell_{scratch_.Path("Programs")};
  FakeHost host_;
  // Mutexes of this process only: tests that hold the uninstaller's mutex
  // run beside others that start the uninstaller.
  platform::testing::ScriptedSystem system_ = [] {
    platform::testing::ScriptedSystem system(platform::RealServices().system);
    system.local_mutexes = true;
    return system;
  }();
  platform::ScopedServices services_{{&fs_, nullptr, &ui_, &shell_, &system_, &host_.desktop}};
  /// The program's context: records below Host, the uninstaller in it.
  TUninstallerContext context_{
      scratch_.Path("Host/"), {scratch_.Path("Host\\dropfig.exe"), scratch_.Path("nosystem"), true}, {}};
  /// The list dialog in memory, and its characters.
  TMemoryListView list_;
  TCharacterList characters_{list_};
};

}  // namespace uninstaller::testing
