// dropfig.exe end to end under the real system: its resources, the list it
// shows for a prepared install folder, the host's refusal, a locked file,
// the removal of the last character with the uninstaller's own deletion, a
// second instance, and silent removal. The host application is played by
// the host stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/tests/host_standin.h"
#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#ifdef ORVELA_INSTALL_EXE
#include "tools/build.h"
#endif

namespace {

namespace ui = wintest::ui;
using platform::win32::ScopedHandle;

// Control identifiers in the list dialog: the list box, the Uninstall button and the Exit button,
// found through GetDlgItem.
constexpr int kList = 102, kUninstall = 101, kExit = 103;

// Expected caption and Start-menu names, kept as UTF-8 and widened so they compare with what the
// Unicode window functions return.
const std::wstring kCaption = ui::Wide(u8"オルベラキャラクタアンインストーラー");
const std::wstring kShortcutFolder = ui::Wide(u8"オルベラデスク");
const std::wstring kShortcutName = ui::Wide(u8"オルベラキャラクタアンインストール.lnk");

std::wstring DropfigPath() { return ui::BuildPath(ORVELA_DROPFIG); }

// True for folders as well as files, since any readable attributes count; the tests use it for
// both.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The current user's real Start-menu Programs folder: the last-character test writes a shortcut
// there and expects its removal.
std::wstring ProgramsFolder() {
  wchar_t folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, folder))) return L"";
  return folder;
}

class DropfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs its own copy of dropfig.exe from Host, so the removal tests can delete it
    // without touching the built program.
    host_ = scratch_.WidePath(L"Host\\");
    std::filesystem::create_directories(host_);
    ASSERT_TRUE(CopyFileW(DropfigPath().c_str(), (host_ + L"dropfig.exe").c_str(), FALSE))
        << ui::Utf8(DropfigPath());
  }
  void TearDown() override {
    // Stops both processes whatever the outcome, so a failed assertion leaves no dialog open over
    // the scratch folder.
    for (ui::Process* p : {&dropfig_, &second_}) p->Terminate();
  }

  /// A character at Host\<vendor>\<type> (Version 1): its record, its .orv
  /// and `files` (relative to the character's folder), all listed.
  void Install(const std::string& app_name, const std::string& vendor, const std::string& type,
               const std::vector<std::string>& files = {}) {
    const std::string folder = "Host\\" + vendor + "\\" + type + "\\";
    std::filesystem::create_directories(scratch_.WidePath(ui::Wide(folder)));
    std::string record = "[options]\r\nAppName=" + app_name + "\r\nVendor=" + vendor +
                         "\r\nType=" + type + "\r\nVersion=1\r\n[INSTALLEDFILE]\r\n";
    // The .orv is always item0, then the given files, each relative to Host: vendor AB, type CD-01
    // and file dat\face.hp2 give item0=AB\CD-01\AB-CD-01.orv and item1=AB\CD-01\dat\face.hp2.
    std::vector<std::string> listed = {vendor + "-" + type + ".orv"};
    listed.insert(listed.end(), files.begin(), files.end());
    int n = 0;
    for (const std::string& file : listed) {
      const std::string rel = folder + file;
      // Files may sit in subfolders, such as dat\sub\voice.txt, so each parent folder is made
      // first.
      std::filesystem::create_directories(
          std::filesystem::path(scratch_.WidePath(ui::Wide(rel))).parent_path());
      scratch_.Write(rel, "data");
      record += "item" + std::to_string(n++) + "=" + vendor + "\\" + type + "\\" + file + "\r\n";
    }
    // The record itself is not among its items; the locked-file test finds it still present after
    // a failed removal.
    scratch_.Write(folder + "uinstall.ini", record);
  }
  /// Starts the uninstaller of the Host folder from `directory` and waits
  /// for its list dialog.
  HWND Start(const std::wstring& directory = L"", std::vector<std::wstring> arguments = {}) {
    // Without a directory the program starts in Host, beside itself; the last-character test
    // passes the scratch folder instead.
    dropfig_ = ui::Process::Start(host_ + L"dropfig.exe", arguments,
                                  directory.empty() ? host_ : directory);
    if (!dropfig_.Started()) return nullptr;
    // Null when the process did not start or no dialog with the expected caption was found while
    // waiting.
    list_dialog_ = ui::WaitForWindow(ui::DialogOf(dropfig_.Id(), kCaption));
    return list_dialog_;
  }
  static std::vector<std::wstring> Items(HWND dialog) {
    return ui::ListBoxItems(GetDlgItem(dialog, kList));
  }
  static void Select(HWND dialog, int index) {
    // Selects directly through the list box; index 0 is the first item of the sorted list.
    SendMessageW(GetDlgItem(dialog, kList), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  /// Waits for a message box of the uninstaller, checks its text, presses
  /// OK, and waits until the list dialog is idle again: a removal goes on
  /// after an error box closes.
  void Answer(const std::wstring& caption, const std::wstring& text_part) {
    // The text part need only be contained in the box text, so the locked-file test can match on
    // the path plus the message tail.
    HWND box = ui::WaitForWindow(ui::MessageBoxOf(dropfig_.Id(), caption));
    ASSERT_NE(box, nullptr) << ui::Utf8(text_part);
    EXPECT_NE(ui::MessageText(box).find(text_part), std::wstring::npos)
        << ui::Utf8(ui::MessageText(box));
    ui::Press(box, IDOK);
    ASSERT_TRUE(ui::WaitForWindowGone(box));
    if (list_dialog_ != nullptr) {
      ASSERT_TRUE(ui::WaitForIdle(list_dialog_));
    }
  }

  wintest::ScratchDir scratch_;
  std::wstring host_;
  HWND list_dialog_ = nullptr;
  ui::Process dropfig_, second_;
};

TEST_F(DropfigTest, ResourcesAreThoseTheInstallerReads) {
  const std::wstring path = DropfigPath();
  DWORD ignored = 0;
  // A size of 0 means the file carries no version resource at all.
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The high dword packs major and minor, one 16-bit half each, so 0x00010001 reads 1.1 and the
  // zero low dword .0.0, matching the FileVersion string 1.1.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  WORD* translation = nullptr;
  // The translation table holds language and code-page pairs of two WORDs each, so at least four
  // bytes mean one pair is present.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 0x03A4);
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } strings[] = {{L"FileVersion", L"1.1.0.0"}, {L"ProductVersion", L"1.0.0.0"},
                 {L"CompanyName", L""},        {L"FileDescription", L""},
                 {L"ProductName", L""}};
  for (const auto& s : strings) {
    wchar_t* value = nullptr;
    // The string block is named by that same pair written as eight hex digits, so these keys read
    // the strings of the language the table lists.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041103A4\\") + s.name;
    // Empty values must still exist as keys: the query has to succeed for CompanyName and the
    // other empty entries too.
    ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        << ui::Utf8(s.name);
    EXPECT_EQ(std::wstring(value), s.value) << ui::Utf8(s.name);
  }

  // Loaded as a data file, so no code of dropfig.exe runs while its resources are read.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // Resource types 14 and 5 are the standard group-icon and dialog types; both are looked up under
  // the Japanese language.
  EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(14), L"MAINICON", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)), nullptr);
  HRSRC dialog = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(1),
                                 MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  ASSERT_NE(dialog, nullptr);
  // The template starts with a DLGTEMPLATE header holding the style, the control count and the
  // position and size in dialog units.
  const auto* tmpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, dialog)));
  EXPECT_EQ(tmpl->style, static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE |
                                            DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN));
  EXPECT_EQ(tmpl->cdit, 4);
  EXPECT_EQ(tmpl->x, 14);
  EXPECT_EQ(tmpl->y, 31);
  EXPECT_EQ(tmpl->cx, 178);
  EXPECT_EQ(tmpl->cy, 120);
  FreeLibrary(module);
}

TEST_F(DropfigTest, ListShowsTheCharactersSortedAndOnlyTheExitButtonCloses) {
  // Installed in an order unlike the expected one, so the list shows the uninstaller's own
  // sorting.
  Install("Gamma", "X1", "G");
  Install("beta", "Y1", "B");
  Install("Alpha", "Z1", "A");
  Install("\x83\x65\x83\x58\x83\x67", "W1", "T");  // テスト
  Install("nested", "A1", "B1");
  // Not listed: no .orv, one level too deep.
  Install("no-orv", "N1", "O");
  // Removing the .orv after Install leaves a record with no matching Vendor-Type.orv beside it.
  DeleteFileW(scratch_.WidePath(L"Host\\N1\\O\\N1-O.orv").c_str());
  // This record sits three folders below Host, with its .orv, and still must not appear.
  std::filesystem::create_directories(scratch_.WidePath(L"Host\\D\\E\\F"));
  scratch_.Write("Host\\D\\E\\F\\uinstall.ini", "[options]\r\nVendor=D\r\nType=F\r\n");
  scratch_.Write("Host\\D\\E\\F\\D-F.orv", "");

  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  // Sorted by application name without regard to case, as beta falls between Alpha and Gamma, with
  // the Shift-JIS name after the ASCII ones; each item reads AppName(Vendor-Type).
  EXPECT_EQ(Items(dialog), (std::vector<std::wstring>{
                               L"Alpha(Z1-A)", L"beta(Y1-B)", L"Gamma(X1-G)", L"nested(A1-B1)",
                               ui::Wide(u8"テスト(W1-T)")}));
  // Escape is a command the dialog leaves alone.
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindowVisible(dialog));
  ASSERT_TRUE(ui::Press(dialog, kExit));
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
  // Leaving by Exit removes nothing: records and the program stay.
  EXPECT_TRUE(Exists(host_ + L"X1\\G\\uinstall.ini"));
  EXPECT_TRUE(Exists(host_ + L"dropfig.exe"));
}

TEST_F(DropfigTest, RunningCharacterIsRefused) {
  Install("Sample", "AB", "CD-01", {"dat\\face.hp2"});
  wintest::HostStandIn host(scratch_.WidePath(), /*answer=*/1);
  ASSERT_TRUE(host.Ready());
  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  ASSERT_TRUE(ui::Press(dialog, kUninstall));
  Answer(ui::Wide(u8"エラー"), ui::Wide(u8"Sample(AB-CD-01)は現在起動中のためアンインストールできません。"));
  EXPECT_TRUE(Exists(host_ + L"AB\\CD-01\\dat\\face.hp2"));
  EXPECT_EQ(Items(dialog).size(), 1u);
  // Only one message reached the host, carrying its number and the Vendor|Type text it read: a
  // refused removal sends nothing after that query.
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"1032 AB|CD-01"}));
  // Closing the window ends the program with exit code 0, as the Exit button does.
  ui::Close(dialog);
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
}

TEST_F(DropfigTest, LockedFileStopsTheRemovalUntilItIsFreed) {
  Install("Sample", "AB", "CD-01", {"a.txt", "locked.txt", "z.txt"});
  Install("Other", "EF", "GH");
  wintest::HostStandIn host(scratch_.WidePath());
  ASSERT_TRUE(host.Ready());
  const std::wstring locked_path = host_ + L"AB\\CD-01\\locked.txt";
  // Opened with no sharing, so no other process can delete or write the file while this handle
  // stays open.
  ScopedHandle locked(CreateFileW(locked_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(locked.IsValid());

  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  // Other(EF-GH) sorts before Sample(AB-CD-01), so Sample is at index 1.
  ASSERT_EQ(Items(dialog)[1], L"Sample(AB-CD-01)");
  Select(dialog, 1);
  ASSERT_TRUE(ui::Press(dialog, kUninstall));
  // Any box of the process, with no caption filter, since the system decides whether the deletion
  // fails.
  HWND first = ui::WaitForWindow(ui::MessageBoxOf(dropfig_.Id()));
  ASSERT_NE(first, nullptr);
  if (ui::Text(first) != ui::Wide(u8"エラー")) {
    // Some Wine versions accept the deletion of a file that another process
    // holds open without delete sharing (the file goes once it is closed),
    // so the removal succeeds; the native tests cover the refusal.
    ui::Press(first, IDOK);
    GTEST_SKIP() << "this system accepted the deletion of a file held open by another process";
  }
  Answer(ui::Wide(u8"エラー"), locked_path + ui::Wide(u8"の削除に失敗しました"));
  // The files listed before and after locked.txt are both gone: the removal carries on past the
  // failure, but keeps the record and the list item.
  EXPECT_FALSE(Exists(host_ + L"AB\\CD-01\\a.txt"));
  EXPECT_FALSE(Exists(host_ + L"AB\\CD-01\\z.txt"));
  EXPECT_TRUE(Exists(host_ + L"AB\\CD-01\\uinstall.ini"));
  EXPECT_EQ(Items(dialog).size(), 2u);

  // Closing the handle frees the file; the second press runs the removal of the same character
  // again.
  locked.Reset();
  ASSERT_TRUE(ui::Press(dialog, kUninstall));  // still selected
  Answer(ui::Wide(u8"確認"), ui::Wide(u8"アンインストールは正常に終了しました。"));
  // Once every item is gone, the emptied folders up to the vendor folder go as well.
  EXPECT_FALSE(Exists(host_ + L"AB"));
  EXPECT_EQ(Items(dialog), (std::vector<std::wstring>{L"Other(EF-GH)"}));
  // Each press sent the first message once; the second message followed only the removal that
  // succeeded.
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"1032 AB|CD-01", "1032 AB|CD-01",
                                                  "1033 AB|CD-01"}));
  ASSERT_TRUE(ui::Press(dialog, kExit));
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
}

TEST_F(DropfigTest, LastCharacterTakesTheShortcutAndTheUninstallerWithIt) {
  Install("Sample", "AB", "CD-01", {"dat\\face.hp2", "dat\\sub\\voice.txt"});
  // The unlisted file sits in a listed folder; AB disappearing below shows the character's folder
  // goes as a whole, not only its items.
  scratch_.Write("Host\\AB\\CD-01\\dat\\cache.exa", "");  // not listed
  const std::wstring shortcut_folder = ProgramsFolder() + L"\\" + kShortcutFolder;
  std::filesystem::create_directories(shortcut_folder);
  ASSERT_TRUE(wintest::WriteFileWide(shortcut_folder + L"\\" + kShortcutName, "lnk"));
  wintest::HostStandIn host(scratch_.WidePath());
  ASSERT_TRUE(host.Ready());

  // Started from another folder: the batch file must not depend on it.
  HWND dialog = Start(scratch_.WidePath());
  ASSERT_NE(dialog, nullptr);
  Select(dialog, 0);
  ASSERT_TRUE(ui::Press(dialog, kUninstall));
  Answer(ui::Wide(u8"確認"), ui::Wide(u8"アンインストールは正常に終了しました。"));
  // The program exits with 0 while its own file is still there; the deletion happens afterwards.
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
  // The batch file waits for the program's end, deletes it, then itself.
  EXPECT_TRUE(ui::WaitUntil([&] {
    // Polled for up to a minute, since the batch file runs on after dropfig.exe has exited.
    return !Exists(host_ + L"dropfig.exe") && !Exists(host_ + L"dropfig.bat");
  }, std::chrono::seconds(60)));
  EXPECT_FALSE(Exists(host_ + L"AB"));
  // Removing the last character also removes the Start-menu shortcut folder.
  EXPECT_FALSE(Exists(shortcut_folder));
  // The batch file never lands in the folder the program was started from.
  EXPECT_FALSE(Exists(scratch_.WidePath(L"dropfig.bat")));
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"1032 AB|CD-01", "1033 AB|CD-01"}));
  // Only the emptied Host folder is left.
  EXPECT_TRUE(std::filesystem::is_empty(host_));
}

TEST_F(DropfigTest, SecondInstanceIsRefused) {
  Install("Sample", "AB", "CD-01");
  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  // Started while the first instance holds the uninstaller's mutex.
  second_ = ui::Process::Start(host_ + L"dropfig.exe", {}, host_);
  ASSERT_TRUE(second_.Started());
  HWND box = ui::WaitForWindow(ui::MessageBoxOf(second_.Id(), ui::Wide(u8"エラー")));
  ASSERT_NE(box, nullptr);
  // The whole text, CR LF line break included, is compared.
  EXPECT_EQ(ui::MessageText(box),
            ui::Wide(u8"アンインストーラを一度に2個以上同時に起動することはできません。\r\n"
                     u8"起動を中止します。"));
  // The second process shows no list dialog at all.
  EXPECT_EQ(ui::FindWindowOf(ui::DialogOf(second_.Id(), kCaption)), nullptr);
  ui::Press(box, IDOK);
  EXPECT_EQ(second_.WaitForExit(), 0u);
  // The first instance keeps its dialog and still ends normally.
  EXPECT_TRUE(IsWindowVisible(dialog));
  ASSERT_TRUE(ui::Press(dialog, kExit));
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
}

TEST_F(DropfigTest, SilentRemovalNeedsNobody) {
  Install("Sample", "AB", "CD-01", {"f.txt"});
  Install("Other", "EF", "GH", {"g.txt"});
  auto run = [&](const std::wstring& character) {
    ui::Process p = ui::Process::Start(host_ + L"dropfig.exe", {L"-s", character}, host_);
    std::optional<DWORD> code = p.WaitForExit();
    // -1 marks a process that did not end while waiting.
    return code ? static_cast<int>(*code) : -1;
  };
  // An unknown Vendor-Type gives exit code 1.
  EXPECT_EQ(run(L"XX-YY"), 1);
  EXPECT_EQ(run(L"AB-CD-01"), 0);
  EXPECT_FALSE(Exists(host_ + L"AB"));
  EXPECT_TRUE(Exists(host_ + L"EF\\GH\\g.txt"));
  // The program stays while EF-GH is still installed; removing that last character starts its
  // self-deletion.
  EXPECT_TRUE(Exists(host_ + L"dropfig.exe"));
  EXPECT_EQ(run(L"EF-GH"), 0);
  EXPECT_TRUE(ui::WaitUntil([&] {
    return !Exists(host_ + L"dropfig.exe") && !Exists(host_ + L"dropfig.bat");
  }, std::chrono::seconds(60)));
  EXPECT_TRUE(std::filesystem::is_empty(host_));
}

#ifdef ORVELA_INSTALL_EXE
TEST_F(DropfigTest, InstallThenRemoveLeavesTheInstallFolderAsBefore) {
  using platform::win32::FromWide;
  using platform::win32::kShiftJis;
  const std::wstring install = scratch_.WidePath(L"Orvela\\");
  std::filesystem::create_directories(install + L"plugins");
  ASSERT_TRUE(wintest::WriteFileWide(install + L"OrvelaDesk.ini", "[host]\r\n"));
  // Snapshot of the install folder before installing, compared with the tree after removal.
  const std::vector<std::wstring> before = wintest::TreeListing(install);

  // The package: the character's files, the setup file and this dropfig.exe.
  const std::wstring src = scratch_.WidePath(L"src\\");
  for (const wchar_t* rel : {L"files\\RT\\CH\\dat\\sub", L"pre"})
    std::filesystem::create_directories(src + rel);
  for (const wchar_t* rel : {L"files\\RT\\CH\\RT-CH.orv", L"files\\RT\\CH\\dat\\face.hp2",
                             L"files\\RT\\CH\\dat\\sub\\voice.txt"})
    ASSERT_TRUE(wintest::WriteFileWide(src + rel, "data"));
  // The install path is written in Shift-JIS; UninstallInfoDir puts the record in RT\CH, two
  // levels below the install folder where the uninstaller scans, and the preextract list carries
  // dropfig.ex_.
  const std::string setup =
      "[options]\r\nDefaultInstallDir=" + FromWide(install, kShiftJis) +
      "\r\nInstallMode=0\r\nAppName=RoundTrip\r\nVendor=RT\r\nType=CH\r\nDialogs=\r\n"
      "UninstallExeDir=($INSTALLDIR)\r\nUninstallInfoDir=($INSTALLDIR)\\RT\\CH\\\r\nVersion=1\r\n"
      "[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n";
  ASSERT_TRUE(wintest::WriteFileWide(src + L"setup.ini", setup));
  ASSERT_TRUE(CopyFileW(DropfigPath().c_str(), (src + L"pre\\dropfig.ex_").c_str(), FALSE));
  ASSERT_TRUE(wintest::BuildPackageFrom(src, {L"pre\\dropfig.ex_"},
                                        scratch_.WidePath(L"roundtrip-setup.exe")));

  auto run = [&](const std::wstring& program, const std::vector<std::wstring>& arguments) {
    ui::Process p = ui::Process::Start(program, arguments, scratch_.WidePath());
    // Waits up to a minute; -1 marks a process that did not end.
    std::optional<DWORD> code = p.WaitForExit(std::chrono::seconds(60));
    return code ? static_cast<int>(*code) : -1;
  };
  // -s installs without dialogs; exit code 0 is required before anything else is checked.
  ASSERT_EQ(run(scratch_.WidePath(L"roundtrip-setup.exe"), {L"-s"}), 0);
  ASSERT_TRUE(Exists(install + L"RT\\CH\\uinstall.ini"));
  ASSERT_TRUE(Exists(install + L"dropfig.exe"));
  const std::wstring shortcut = wintest::ShortcutPath();
  EXPECT_TRUE(Exists(shortcut));

  // Silent removal of the only character also removes the program and the shortcut.
  ASSERT_EQ(run(install + L"dropfig.exe", {L"-s", L"RT-CH"}), 0);
  EXPECT_TRUE(ui::WaitUntil([&] {
    return !Exists(install + L"dropfig.exe") && !Exists(install + L"dropfig.bat");
  }, std::chrono::seconds(60)));
  // Equal listings mean the uninstaller removed everything the installer added while the plugins
  // folder and ini stay.
  EXPECT_EQ(wintest::TreeListing(install), before);
  EXPECT_FALSE(Exists(shortcut));
}
#endif

/// Saves the list dialog of a prepared folder as a 24-bit BMP file for the
/// README, when ORVELA_SCREENSHOT names the file (scripts/screenshot-dropfig.sh).
TEST_F(DropfigTest, Screenshot) {
  const char* target = std::getenv("ORVELA_SCREENSHOT");
  if (!target || !*target) GTEST_SKIP() << "ORVELA_SCREENSHOT is not set";
  Install("\x83\x54\x83\x93\x83\x76\x83\x8b", "QT", "SAMPLE-01");  // サンプル
  Install("\x82\xc9\x82\xb6\x82\xa2\x82\xeb\x82\xcc\x8e\x71", "QT", "NIJI-02");  // にじいろの子
  Install("Orvela Standard", "ORV", "STD");
  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  // Index 1 is selected so the image shows a highlighted item.
  Select(dialog, 1);
  // BitBlt copies from the screen, so the dialog must be in front of other windows.
  SetForegroundWindow(dialog);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  RECT rect{};
  GetWindowRect(dialog, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height gives a bottom-up DIB, the row order BMP files store; 24 bits per pixel
  // needs no palette.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // What the screen shows where the dialog stands, once it has painted: a
  // message it answers comes after the paint the redraw queued.
  SendMessageW(dialog, WM_NULL, 0, 0);
  ASSERT_TRUE(BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY));
  // Pending GDI drawing is finished before the DIB's bits are read.
  GdiFlush();
  // Rows are padded to four bytes: a width of 301 gives 903 bytes, rounded up to 904.
  const DWORD stride = ((width * 3 + 3) / 4) * 4, image = stride * height;
  // 0x4D42 is the BMP signature as stored little-endian; the pixel data start right after the two
  // headers.
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + image),
                        0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  // The DIB's bits are written as they are, since their bottom-up padded layout is the file's.
  bytes.append(static_cast<const char*>(bits), image);
  // The bitmap is selected out of the memory context before it is deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(wintest::WriteFileWide(ui::BuildPath(target), bytes));
  ASSERT_TRUE(ui::Press(dialog, kExit));
  EXPECT_EQ(dropfig_.WaitForExit(), 0u);
}

}  // namespace
