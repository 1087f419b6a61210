// dropfig.exe's silent removal against trees that other programs may have
// left in a character's folders: names whose best-fit code-page-932 form
// would be a path elsewhere, a tree that would loop, a file at a long path
// and a folder of the person's own that must keep its attributes; against
// records that list what is not the character's own (the host's files,
// another character's record and files); and against a host that hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

namespace {

namespace ui = wintest::ui;

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DropfigContainmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = scratch_.WidePath(L"Host\\");
    character_ = host_ + L"AB\\CD-01\\";
    std::filesystem::create_directories(character_ + L"dat");
    ASSERT_TRUE(CopyFileW(ui::BuildPath(ORVELA_DROPFIG).c_str(), (host_ + L"dropfig.exe").c_str(),
                          FALSE));
    // A second character keeps the uninstaller from deleting itself.
    std::filesystem::create_directories(host_ + L"EF\\GH");
    ASSERT_TRUE(wintest::WriteFileWide(host_ + L"EF\\GH\\EF-GH.orv", "orv"));
    ASSERT_TRUE(wintest::WriteFileWide(
        host_ + L"EF\\GH\\uinstall.ini",
        "[options]\r\nAppName=Other\r\nVendor=EF\r\nType=GH\r\nVersion=1\r\n"));
  }

  /// Writes the character's record listing `items` (relative to the Host
  /// folder, code page 932) after its .orv file.
  void WriteRecord(const std::vector<std::string>& items) {
    std::string record =
        "[options]\r\nAppName=Sample\r\nVendor=AB\r\nType=CD-01\r\nVersion=1\r\n"
        "[INSTALLEDFILE]\r\nitem0=AB\\CD-01\\AB-CD-01.orv\r\n";
    for (size_t n = 0; n < items.size(); ++n)
      record += "item" + std::to_string(n + 1) + "=" + items[n] + "\r\n";
    ASSERT_TRUE(wintest::WriteFileWide(character_ + L"AB-CD-01.orv", "orv"));
    ASSERT_TRUE(wintest::WriteFileWide(character_ + L"uinstall.ini", record));
  }

  /// dropfig.exe -s AB-CD-01: its exit code, or -1 when it did not end
  /// within `limit`.
  int RemoveSilently(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ui::Process p = ui::Process::Start(host_ + L"dropfig.exe", {L"-s", L"AB-CD-01"}, host_);
    std::optional<DWORD> code = p.WaitForExit(limit);
    if (!code) p.Terminate();
    return code ? static_cast<int>(*code) : -1;
  }
  /// Gives the other character (EF\GH) a record listing `items`.
  void WriteOtherRecord(const std::vector<std::string>& items) {
    std::string record =
        "[options]\r\nAppName=Other\r\nVendor=EF\r\nType=GH\r\nVersion=1\r\n[INSTALLEDFILE]\r\n";
    for (size_t n = 0; n < items.size(); ++n)
      record += "item" + std::to_string(n) + "=" + items[n] + "\r\n";
    ASSERT_TRUE(wintest::WriteFileWide(host_ + L"EF\\GH\\uinstall.ini", record));
  }

  wintest::ScratchDir scratch_;
  std::wstring host_, character_;
};

TEST_F(DropfigContainmentTest, CraftedNamesInTheDataFolderLeadNowhereAndNeverLoop) {
  // Under code page 932 the ANSI listing gives U+00A5 as a backslash:
  // "..¥..¥..¥outside" would be dat\..\..\..\outside, the scratch folder's
  // "outside". "..¥dat" and ".¥..¥dat" would lead back into dat, again and
  // again. U+2215 would come back as a slash.
  const std::wstring dat = character_ + L"dat\\";
  std::filesystem::create_directories(scratch_.WidePath(L"outside"));
  ASSERT_TRUE(wintest::WriteFileWide(scratch_.WidePath(L"outside\\victim.exa"), "keep"));
  for (const wchar_t* crafted : {L"..\u00a5..\u00a5..\u00a5outside", L"..\u00a5dat",
                                 L".\u00a5..\u00a5dat", L"..\u2215..\u2215x"}) {
    ASSERT_TRUE(CreateDirectoryW((dat + crafted).c_str(), nullptr)) << ui::Utf8(crafted);
    ASSERT_TRUE(wintest::WriteFileWide(dat + crafted + L"\\stranger.exa", "keep"));
  }
  std::filesystem::create_directories(dat + L"own");
  ASSERT_TRUE(wintest::WriteFileWide(dat + L"own\\mine.exa", ""));
  WriteRecord({});

  ASSERT_EQ(RemoveSilently(), 0);
  EXPECT_FALSE(Exists(dat + L"own\\mine.exa"));
  EXPECT_EQ(wintest::ReadFileWide(scratch_.WidePath(L"outside\\victim.exa")), "keep");
  EXPECT_EQ(wintest::ReadFileWide(dat + L"..\u00a5dat\\stranger.exa"), "keep");
  EXPECT_FALSE(Exists(character_ + L"uinstall.ini"));
}

TEST_F(DropfigContainmentTest, LongPathsAreRemovedAndAFolderOfThePersonsKeepsItsAttributes) {
  // A listed file whose path is far beyond the 127 bytes an OpenFile probe
  // takes, and a listed folder into which the person put a file of their
  // own and which they hid.
  std::string deep = "AB\\CD-01\\dat\\";
  for (int level = 0; level < 4; ++level) deep += std::string(30, static_cast<char>('a' + level)) + "\\";
  const std::wstring deep_wide = host_ + ui::Wide(deep);
  std::filesystem::create_directories(deep_wide);
  ASSERT_TRUE(wintest::WriteFileWide(deep_wide + L"voice.txt", "data"));
  ASSERT_GT(scratch_.Path("Host\\" + deep + "voice.txt").size(), 160u);
  std::filesystem::create_directories(character_ + L"mine");
  ASSERT_TRUE(wintest::WriteFileWide(character_ + L"mine\\notes.txt", "mine"));
  ASSERT_TRUE(SetFileAttributesW((character_ + L"mine").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteRecord({deep + "voice.txt", "AB\\CD-01\\mine\\"});

  ASSERT_EQ(RemoveSilently(), 0);
  EXPECT_FALSE(Exists(deep_wide + L"voice.txt"));
  EXPECT_FALSE(Exists(deep_wide)) << "the emptied folder of a listed file goes";
  EXPECT_EQ(wintest::ReadFileWide(character_ + L"mine\\notes.txt"), "mine");
  const DWORD attributes = GetFileAttributesW((character_ + L"mine").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(DropfigContainmentTest, WhatAKilledInstallSetAsideIsNotTheCharacters) {
  // A reinstall killed partway: copies of the earlier files beside the new
  // ones, a copy of the record, and the run's journal in the Host folder.
  const std::wstring dat = character_ + L"dat\\";
  const std::wstring aside = L".$orvela-old$";
  for (const wchar_t* name : {L"face.hp2", L"save.exa"}) {
    ASSERT_TRUE(wintest::WriteFileWide(dat + name, "new"));
    ASSERT_TRUE(wintest::WriteFileWide(dat + name + aside, "old"));
  }
  WriteRecord({"AB\\CD-01\\dat\\face.hp2"});
  ASSERT_TRUE(wintest::WriteFileWide(character_ + L"uinstall.ini" + aside, "old record"));
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"AB-CD-01.$orvela-run$", "journal"));

  ASSERT_EQ(RemoveSilently(), 0);
  EXPECT_FALSE(Exists(dat + L"face.hp2"));
  EXPECT_FALSE(Exists(dat + L"save.exa"));
  EXPECT_FALSE(Exists(character_ + L"uinstall.ini"));
  // The copies are the only ones of the earlier version: the next install
  // puts them back. The folders holding them stay.
  EXPECT_EQ(wintest::ReadFileWide(dat + L"face.hp2" + aside), "old");
  EXPECT_EQ(wintest::ReadFileWide(dat + L"save.exa" + aside), "old");
  EXPECT_EQ(wintest::ReadFileWide(character_ + L"uinstall.ini" + aside), "old record");
  EXPECT_EQ(wintest::ReadFileWide(host_ + L"AB-CD-01.$orvela-run$"), "journal");
}

TEST_F(DropfigContainmentTest, ASeededRecordTakesOnlyWhatIsTheCharactersOwn) {
  // As an older installer wrote it for a package whose setup file carried
  // items of its own: the host's program and another character's files.
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"OrvelaDesk.exe", "host"));
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"EF\\GH\\g.txt", "other"));
  WriteOtherRecord({"EF\\GH\\EF-GH.orv", "EF\\GH\\g.txt"});
  ASSERT_TRUE(wintest::WriteFileWide(character_ + L"f.txt", ""));
  WriteRecord({"AB\\CD-01\\f.txt", "OrvelaDesk.exe", "EF\\GH\\uinstall.ini", "EF\\GH\\EF-GH.orv",
               "ef\\gh\\G.TXT"});

  ASSERT_EQ(RemoveSilently(), 0);
  EXPECT_FALSE(Exists(character_ + L"f.txt"));
  EXPECT_FALSE(Exists(character_ + L"uinstall.ini"));
  EXPECT_EQ(wintest::ReadFileWide(host_ + L"OrvelaDesk.exe"), "host");
  EXPECT_EQ(wintest::ReadFileWide(host_ + L"EF\\GH\\g.txt"), "other");
  EXPECT_TRUE(Exists(host_ + L"EF\\GH\\EF-GH.orv"));
  EXPECT_TRUE(Exists(host_ + L"EF\\GH\\uinstall.ini"));
  EXPECT_TRUE(Exists(host_ + L"dropfig.exe"));
}

TEST_F(DropfigContainmentTest, AFileTwoCharactersListStaysWithTheOther) {
  std::filesystem::create_directories(host_ + L"AB\\common");
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"AB\\common\\voice.dll", "shared"));
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"AB\\common\\mine.dll", ""));
  WriteOtherRecord({"EF\\GH\\EF-GH.orv", "AB\\common\\voice.dll"});
  WriteRecord({"AB\\common\\voice.dll", "AB\\common\\mine.dll", "AB\\common\\"});

  ASSERT_EQ(RemoveSilently(), 0);
  EXPECT_FALSE(Exists(character_ + L"uinstall.ini"));
  EXPECT_FALSE(Exists(host_ + L"AB\\common\\mine.dll"));
  EXPECT_EQ(wintest::ReadFileWide(host_ + L"AB\\common\\voice.dll"), "shared");
}

/// A window of the host's class and title on a thread of its own that never
/// looks at its messages: a host that hangs.
class HungHostWindow {
 public:
  HungHostWindow() {
    thread_ = std::thread([this] {
      WNDCLASSW window_class = {};
      window_class.lpfnWndProc = DefWindowProcW;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"TfmActWin";
      RegisterClassW(&window_class);  // fails harmlessly the second time
      HWND window = CreateWindowExW(0, L"TfmActWin", ui::Wide(u8"オルベラデスク").c_str(),
                                    WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
      window_ = window;
      SetEvent(ready_.Get());
      // Waits without looking at a single message.
      WaitForSingleObject(release_.Get(), INFINITE);
      if (window) DestroyWindow(window);
    });
    WaitForSingleObject(ready_.Get(), 10000);
  }
  ~HungHostWindow() {
    SetEvent(release_.Get());
    thread_.join();
  }
  bool Ready() const { return window_ != nullptr; }

 private:
  platform::win32::ScopedHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  platform::win32::ScopedHandle release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HWND window_ = nullptr;
  std::thread thread_;
};

TEST_F(DropfigContainmentTest, AHostThatHangsStopsASilentRemovalInSecondsWithNothingRemoved) {
  ASSERT_TRUE(wintest::WriteFileWide(character_ + L"f.txt", ""));
  WriteRecord({"AB\\CD-01\\f.txt"});
  HungHostWindow hung;
  ASSERT_TRUE(hung.Ready());
  // Seconds, not the minute the other removals may take: the question is
  // given up after a bounded wait.
  EXPECT_EQ(RemoveSilently(std::chrono::seconds(20)), 1);
  EXPECT_TRUE(Exists(character_ + L"f.txt"));
  EXPECT_TRUE(Exists(character_ + L"AB-CD-01.orv"));
  EXPECT_TRUE(Exists(character_ + L"uinstall.ini"));
  EXPECT_TRUE(Exists(host_ + L"dropfig.exe"));
}

}  // namespace
