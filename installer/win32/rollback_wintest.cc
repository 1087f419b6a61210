// A failed or cancelled install.exe over an installed character leaves it
// exactly as it was, under Wine: the files with their contents, times and
// attributes (a read-only one among them), the uninstall record, the placed
// dropfig.exe and the Start-menu shortcut.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/tests/boxes.h"
#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/zipwriter.h"

namespace {

namespace ui = wintest::ui;
using orvpack::Entry;
using orvpack::ZipEntry;
using platform::win32::ScopedFindHandle;
using ui::Wide;

// The captions that Answer matches, so each message box is told apart by the caption and the text
// it shows.
const std::wstring kConfirmCaption = wintest::texts::kConfirmCaptionWide;
const std::wstring kErrorCaption = wintest::texts::kErrorCaptionWide;
const std::wstring kFailed = Wide(u8"インストールは失敗しました。");
const std::wstring kCancelled = Wide(u8"インストールは中止されました。");
// Kept in UTF-8 so the setup file can be converted to Shift-JIS with ui::Sjis, while the texts the
// tests wait for (the question, the progress title) are made from it with Wide.
constexpr char kAppNameUtf8[] = "テストキャラ";

// Every package is this program's bytes with a zip appended to them.
std::wstring InstallExe() { return ui::BuildPath(ORVELA_INSTALL_EXE); }

using wintest::ShortcutPath;

/// One entry of a tree as the system reports it: attributes, creation and
/// last-write times, and a file's contents. A folder's own times change with
/// its entries and are left out.
std::string Describe(const std::wstring& path, const WIN32_FIND_DATAW& found) {
  // A folder's line stops after its attributes, so a folder compares only by its attributes and by
  // the entries Walk finds inside it.
  std::string line = "attributes " + std::to_string(found.dwFileAttributes);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return line;
  auto ticks = [](const FILETIME& t) {
    // The two 32-bit halves are joined into one number, e.g. high 1 and low 5 give 4294967301, so
    // any change of either half changes the string.
    return std::to_string((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
  };
  line += " created " + ticks(found.ftCreationTime) + " written " + ticks(found.ftLastWriteTime);
  // The whole contents go into the line, so a single changed byte makes two worlds unequal.
  return line + " data " + wintest::ReadFileWide(path);
}

/// Every entry below `folder`, by its path relative to it.
void Walk(const std::wstring& folder, const std::wstring& rel,
          std::map<std::wstring, std::string>& tree) {
  WIN32_FIND_DATAW found;
  ScopedFindHandle search(FindFirstFileW((folder + rel + L"*").c_str(), &found));
  // A missing folder leaves `tree` as it was, rather than failing.
  if (!search.IsValid()) return;
  do {
    const std::wstring name = found.cFileName;
    // Without this check, "." and ".." would be walked again without end.
    if (name == L"." || name == L"..") continue;
    tree[rel + name] = Describe(folder + rel + name, found);
    // Keys nest by their relative path, e.g. "AB\\CD-01\\a.txt", and the map sorts them, so
    // comparing two worlds does not depend on the order in which the system lists entries.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Walk(folder, rel + name + L"\\", tree);
  } while (FindNextFileW(search.Get(), &found));
}

// Each test gets its own scratch folder holding a "host" install folder; every package is
// installed into that folder and uninstalls from it.
class RollbackInstallTest : public ::testing::Test {
 protected:
  // E.g. dir "AB/CD-01/" and i 3 give "AB/CD-01/f3.dat".
  static std::string FileOf(const std::string& dir, int i) {
    return dir + "f" + std::to_string(i) + ".dat";
  }
  // The version is part of the contents, e.g. "AB", 100 'x', then "2.7", so version 2 differs from
  // version 1 in each extra file.
  static std::string Contents(const std::string& vendor, int version, int i) {
    return vendor + std::string(100, 'x') + std::to_string(version) + "." + std::to_string(i);
  }

  void SetUp() override {
    ASSERT_NE(GetFileAttributesW(InstallExe().c_str()), INVALID_FILE_ATTRIBUTES);
    CreateDirectoryW(dir_.WidePath(L"host").c_str(), nullptr);
    // A shortcut left by an earlier run would otherwise count as this test's own.
    DeleteFileW(ShortcutPath().c_str());
  }
  void TearDown() override {
    // The read-only file must not keep the scratch folder.
    SetFileAttributesW(dir_.WidePath(L"host\\AB\\CD-01\\b.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ShortcutPath().c_str());
  }

  /// Version 1 or 2 of a character (every file changes), laid out as orvpack
  /// lays it out, with `extra` more files; its middle entry damaged when
  /// asked.
  std::wstring Package(int version, int extra, bool damaged, const std::string& vendor = "AB",
                       const std::string& type = "CD-01") {
    const std::string v = std::to_string(version);
    // The year is 2000 + version, so the entries of versions 1 and 2 also differ in their time.
    const orvpack::DosDateTime time = orvpack::ToDosDateTime(2000 + version, 1, 2, 3, 4, 6);
    const std::string dir = vendor + "/" + type + "/";
    std::vector<ZipEntry> entries = {Entry(vendor + "/", ""), Entry(dir, ""),
                                     Entry(dir + vendor + "-" + type + ".orv", "[character]\r\n" + v, time),
                                     Entry(dir + "a.txt", "a" + v, time),
                                     Entry(dir + "b.txt", "b" + v, time),
                                     Entry(dir + "c.txt", "c" + v, time)};
    for (int i = 0; i < extra; ++i)
      entries.push_back(Entry(FileOf(dir, i), Contents(vendor, version, i), time));
    // The index is taken before the setup file and dropfig.ex_ are appended, so neither of them is
    // the damaged entry; with no extras there are six entries and index 3, a.txt, gets the wrong
    // CRC.
    if (damaged) entries[entries.size() / 2].crc = 0x12345678;
    // The setup file puts the uninstall record in the character's own folder, e.g. host\AB\CD-01\.
    std::string setup = "[options]\r\nDefaultInstallDir=" + ui::Utf8(dir_.WidePath(L"host\\")) +
                        "\r\nInstallMode=0\r\nAppName=" + kAppNameUtf8 +
                        "\r\nVendor=" + vendor + "\r\nType=" + type + "\r\nDialogs=\r\n"
                        "UninstallExeDir=($INSTALLDIR)\r\n"
                        "UninstallInfoDir=($INSTALLDIR)\\" + vendor + "\\" + type +
                        "\\\r\nVersion=" + v +
                        "\r\n[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n";
    entries.push_back(Entry("$preextractdir$/_$$$setting$$$_.ini",
                            ui::Sjis(setup)));
    // The uninstaller's bytes carry the version, so a replaced dropfig.exe shows up as a changed
    // entry.
    entries.push_back(Entry("$preextractdir$/dropfig.ex_", "MZ-uninstaller-" + v));
    std::string bytes = wintest::ReadFileWide(InstallExe());
    orvpack::AppendZip(bytes, entries);
    // E.g. "ABv2.exe" in the scratch folder.
    const std::wstring path = dir_.WidePath(ui::Wide(vendor) + L"v" + std::to_wstring(version) + L".exe");
    EXPECT_TRUE(wintest::WriteFileWide(path, bytes));
    return path;
  }

  /// Installs version 1 silently, then makes b.txt read-only.
  void InstallVersion1(int extra) {
    ui::Process install = Start(Package(1, extra, false), {L"-s"});
    ASSERT_EQ(install.WaitForExit(), std::optional<DWORD>(0));
    // The read-only attribute is recorded by Describe, so a rollback must also put the attribute
    // back.
    ASSERT_TRUE(SetFileAttributesW(dir_.WidePath(L"host\\AB\\CD-01\\b.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY));
  }

  ui::Process Start(const std::wstring& program, const std::vector<std::wstring>& arguments = {}) {
    ui::Process process = ui::Process::Start(program, arguments, dir_.WidePath());
    EXPECT_TRUE(process.Started()) << ui::Utf8(program);
    return process;
  }

  /// Answers the process's next message box (see wintest::AnswerBox).
  void Answer(const ui::Process& process, const std::wstring& caption, const std::wstring& text,
              int button) {
    wintest::AnswerBox(process.Id(), caption, text, button);
  }

  /// The install folder and the shortcut, entry by entry.
  std::map<std::wstring, std::string> World() const {
    std::map<std::wstring, std::string> world;
    Walk(dir_.WidePath(L"host\\"), L"", world);
    WIN32_FIND_DATAW found;
    ScopedFindHandle link(FindFirstFileW(ShortcutPath().c_str(), &found));
    // "<shortcut>" cannot clash with a file's key, because Windows names cannot contain '<' or
    // '>'.
    world[L"<shortcut>"] = link.IsValid() ? Describe(ShortcutPath(), found) : "<none>";
    return world;
  }

  std::wstring Question() const {
    // Must match the confirmation box's text exactly, line break included.
    return Wide(u8"オルベラキャラクタ\"") + Wide(kAppNameUtf8) +
           Wide(u8"\"をインストールします。\r\nよろしいですか？");
  }

  wintest::ScratchDir dir_;
};

TEST_F(RollbackInstallTest, ADamagedMiddleEntryLeavesTheInstalledCharacterAsItWas) {
  InstallVersion1(0);
  const auto before = World();
  // The shortcut and dropfig.exe exist before the update, so the final comparison also checks that
  // they are kept.
  ASSERT_NE(before.at(L"<shortcut>"), "<none>");
  ASSERT_EQ(before.count(L"dropfig.exe"), 1u);

  // Run without -s, so the boxes below have to be answered in order.
  ui::Process install = Start(Package(2, 0, true));
  Answer(install, kConfirmCaption, Question(), IDYES);
  Answer(install, kErrorCaption, L"", IDOK);  // the reader's own message
  Answer(install, kErrorCaption, kFailed, IDOK);
  EXPECT_EQ(install.WaitForExit(), std::optional<DWORD>(1));
  EXPECT_EQ(World(), before);
}

TEST_F(RollbackInstallTest, ClosingTheMainWindowDuringTheExtractionLeavesItAsItWas) {
  // Enough entries that the run is still going when the window closes.
  InstallVersion1(1500);
  const auto before = World();

  // The same 1500 extras, so the update replaces every one of them.
  ui::Process install = Start(Package(2, 1500, false));
  Answer(install, kConfirmCaption, Question(), IDYES);
  ui::WindowQuery progress;
  progress.process_id = install.Id();
  // E.g. "テストキャラ" in quotes, then a space and インストール中.
  progress.title = L"\"" + Wide(kAppNameUtf8) + L"\" " + Wide(u8"インストール中");
  ASSERT_NE(ui::WaitForWindow(progress), nullptr) << "no progress window";
  ui::WindowQuery main;
  main.process_id = install.Id();
  main.class_name = L"TCharacterInstaller";
  // The main window is looked for even while it is hidden.
  main.visible_only = false;
  HWND main_window = ui::FindWindowOf(main);
  ASSERT_NE(main_window, nullptr);
  ui::Close(main_window);

  // The cancel notice comes under the confirmation caption, then the failure under the error
  // caption.
  Answer(install, kConfirmCaption, kCancelled, IDOK);
  Answer(install, kErrorCaption, kFailed, IDOK);
  EXPECT_EQ(install.WaitForExit(), std::optional<DWORD>(1));
  EXPECT_EQ(World(), before);
}

TEST_F(RollbackInstallTest, TwoInstallersAtOnceIntoOneHostFolderEachLeaveTheirCharacterWhole) {
  // Large enough that the two silent runs below are likely to overlap.
  constexpr int kFiles = 1500;
  // Another character installed there before, as a person would have it.
  ui::Process first = Start(Package(1, 0, false, "GH", "IJ"), {L"-s"});
  ASSERT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
  ui::Process ab = Start(Package(1, kFiles, false, "AB", "CD-01"), {L"-s"});
  ui::Process ef = Start(Package(1, kFiles, false, "EF", "GH"), {L"-s"});
  EXPECT_EQ(ab.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(ef.WaitForExit(), std::optional<DWORD>(0));
  // Each character's extra files must hold exactly their own contents.
  for (const char* code : {"AB", "EF"}) {
    const std::string vendor = code;
    const std::string dir = vendor == "AB" ? "AB\\CD-01\\" : "EF\\GH\\";
    for (int i = 0; i < kFiles; ++i)
      ASSERT_EQ(wintest::ReadFileWide(dir_.WidePath(L"host\\" + ui::Wide(dir) + L"f" +
                                                    std::to_wstring(i) + L".dat")),
                Contents(vendor, 1, i))
          << vendor << " " << i;
    EXPECT_NE(wintest::ReadFileWide(dir_.WidePath(L"host\\" + ui::Wide(dir) + L"uinstall.ini")),
              "");
  }
  const auto world = World();
  EXPECT_EQ(world.count(L"GH\\IJ\\uinstall.ini"), 1u);
  // Both characters, and the one installed before them, share one dropfig.exe.
  EXPECT_EQ(world.count(L"dropfig.exe"), 1u);
  // Any entry whose path contains "$orvela-" that is left in the install folder fails the test.
  for (const auto& [path, what] : world)
    EXPECT_EQ(path.find(L"$orvela-"), std::wstring::npos) << ui::Utf8(path);
}

TEST_F(RollbackInstallTest, AFileHeldOpenWithoutDeleteSharingIsReplacedByAnUpdate) {
  InstallVersion1(0);
  ASSERT_TRUE(SetFileAttributesW(dir_.WidePath(L"host\\AB\\CD-01\\b.txt").c_str(),
                                 FILE_ATTRIBUTE_NORMAL));
  // Another program reads a.txt, sharing reading and writing but not
  // deletion: the file cannot be renamed, only overwritten.
  const std::wstring held = dir_.WidePath(L"host\\AB\\CD-01\\a.txt");
  HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Checks first that the handle really blocks a rename, so the update cannot simply move a.txt
  // aside.
  ASSERT_FALSE(MoveFileExW(held.c_str(), (held + L".moved").c_str(), 0));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ui::Process install = Start(Package(2, 0, false), {L"-s"});
  EXPECT_EQ(install.WaitForExit(), std::optional<DWORD>(0));
  // The handle stays open for the whole run and is closed before a.txt is read.
  CloseHandle(handle);
  EXPECT_EQ(wintest::ReadFileWide(held), "a2");
  // b.txt was made writable again above, so here only its new contents are checked.
  EXPECT_EQ(wintest::ReadFileWide(dir_.WidePath(L"host\\AB\\CD-01\\b.txt")), "b2");
  for (const auto& [path, what] : World())
    EXPECT_EQ(path.find(L"$orvela-"), std::wstring::npos) << ui::Utf8(path);
}

}  // namespace
