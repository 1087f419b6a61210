// install.exe end to end under Wine: packages are built with orvpack's own
// code, install.exe is started as a person starts it, and its real windows
// are driven from this process: every dialog and message box is found, read
// and answered, the licence is scrolled, the main window closed. What the run
// leaves on disk (the files, the uninstall record, the placed uninstaller,
// the Start-menu shortcut) is checked afterwards with the system's own calls.
//
// Each test has its own folder and waits on conditions with bounded
// deadlines; the processes it starts end with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/tests/host_standin.h"
#include "platform/win32/tests/boxes.h"
#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/shell_link.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/build.h"
#include "tools/zipwriter.h"

namespace {

namespace ui = wintest::ui;
using orvpack::Entry;
using platform::win32::FromWide;
using platform::win32::kShiftJis;
using platform::win32::ScopedFindHandle;
using platform::win32::ToWide;
using ui::Sjis;
using ui::Wide;

// --- Texts the installer shows ------------------------------------------------

const std::wstring kConfirmCaption = wintest::texts::kConfirmCaptionWide;
const std::wstring kErrorCaption = wintest::texts::kErrorCaptionWide;
const std::wstring kFolderCaption = Wide(u8"インストールフォルダの設定");
constexpr char kAppNameUtf8[] = "テストキャラ";
const std::wstring kAppName = Wide(kAppNameUtf8);
const std::wstring kDone = Wide(u8"インストールは正常に終了しました。");
const std::wstring kFailed = Wide(u8"インストールは失敗しました。");


// Control ids of the templates.
constexpr int kAgree = 101, kLicenceText = 102, kDisagree = 103;
constexpr int kFolderEdit = 1004, kFolderOk = 102, kFolderCancel = 103;

// --- Packages ------------------------------------------------------------------

/// The options of a setup file, in UTF-8; what the tests vary.
struct SetupContents {
  std::string app_name = kAppNameUtf8;
  std::string vendor = "AB", type = "CD-01";
  std::string default_install_dir;  // set by the fixture
  std::string dialogs;
  int install_mode = 0;
  std::string licence;              // a licence text file, pre-extracted, when set
  std::string last_view;            // a LastViewText file, pre-extracted, when set
  bool uninstaller = true;          // dropfig.ex_ is pre-extracted

  /// The setup file's text (UTF-8, CR LF).
  std::string Text() const {
    std::string t = "[options]\r\n";
    t += "DefaultInstallDir=" + default_install_dir + "\r\n";
    t += "InstallMode=" + std::to_string(install_mode) + "\r\n";
    t += "AppName=" + app_name + "\r\n";
    t += "Vendor=" + vendor + "\r\nType=" + type + "\r\n";
    t += "Dialogs=" + dialogs + "\r\n";
    t += "UninstallExeDir=($INSTALLDIR)\r\n";
    t += "UninstallInfoDir=($INSTALLDIR)\\" + vendor + "\\" + type + "\\\r\n";
    t += "Version=1\r\n";
    if (!last_view.empty()) t += "LastViewText=" + last_view + "\r\n";
    if (!licence.empty()) t += "[LICENSEAGREE]\r\nText=" + licence + "\r\n";
    t += "[preextractlist]\r\n";
    int n = 0;
    if (uninstaller) t += "item" + std::to_string(n++) + "=$preextractdir$\\dropfig.ex_\r\n";
    if (!licence.empty()) t += "item" + std::to_string(n++) + "=$preextractdir$\\" + licence + "\r\n";
    if (!last_view.empty())
      t += "item" + std::to_string(n++) + "=$preextractdir$\\" + last_view + "\r\n";
    return t;
  }
};

/// A licence long enough to need scrolling.
std::string LongLicence() {
  std::string text;
  for (int i = 1; i <= 120; ++i)
    text += "Licence line " + std::to_string(i) + Sjis(u8" 使用許諾") + "\r\n";
  return text + "END OF LICENCE\r\n";
}

std::wstring InstallExe() { return ui::BuildPath(ORVELA_INSTALL_EXE); }
std::wstring DropfigStandIn(bool newer_text) {
  return ui::BuildPath(newer_text ? ORVELA_DROPFIG_1_9 : ORVELA_DROPFIG_1_10);
}

/// The FileVersion string of an executable, or empty.
std::wstring FileVersionOf(const std::wstring& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (!size) return L"";
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return L"";
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\041104b0\\FileVersion",
                      reinterpret_cast<void**>(&value), &length) || !length)
    return L"";
  return value;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// A value of an ini file as the system's profile calls read it.
std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[1024] = {};
  GetPrivateProfileStringW(section, key, L"<none>", value, 1024, file.c_str());
  return value;
}

using wintest::ShortcutPath;

// --- The fixture ------------------------------------------------------------------

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Exists(InstallExe())) << ui::Utf8(InstallExe());
    CreateDirectoryW(dir_.WidePath(L"host").c_str(), nullptr);
    setup_.default_install_dir = Utf8Path(L"host\\");
    DeleteFileW(ShortcutPath().c_str());
  }

  /// A path in the test's folder, as the core writes paths (Shift-JIS).
  std::string Core(std::wstring_view rel) const {
    return FromWide(dir_.WidePath(rel), kShiftJis);
  }
  /// The same path as UTF-8, for setup files written in UTF-8.
  std::string Utf8Path(std::wstring_view rel) const { return ui::Utf8(dir_.WidePath(rel)); }

  /// Writes the package's sources under src\ and builds `name` (in the
  /// test's folder) with orvpack, install.exe as its stub.
  std::wstring Build(const std::wstring& name = L"chara-setup.exe",
                     const std::wstring& dropfig = L"") {
    const std::wstring src = dir_.WidePath(L"src\\");
    for (const wchar_t* folder : {L"", L"files", L"files\\AB", L"files\\AB\\CD-01",
                                  L"files\\AB\\CD-01\\data", L"pre"})
      CreateDirectoryW((src + folder).c_str(), nullptr);
    for (const auto& [rel, bytes] : files_)
      wintest::WriteFileWide(src + L"files\\" + Wide(rel), bytes);
    wintest::WriteFileWide(src + L"setup.ini", Sjis(setup_.Text()));

    orvpack::BuildRequest request;
    request.stub = FromWide(InstallExe(), kShiftJis);
    request.files = FromWide(src + L"files", kShiftJis);
    request.setup = FromWide(src + L"setup.ini", kShiftJis);
    if (setup_.uninstaller) {
      std::wstring dropfig_source = dropfig.empty() ? DropfigStandIn(true) : dropfig;
      CopyFileW(dropfig_source.c_str(), (src + L"pre\\dropfig.ex_").c_str(), FALSE);
      request.pre.push_back(FromWide(src + L"pre\\dropfig.ex_", kShiftJis));
    }
    if (!setup_.licence.empty()) {
      wintest::WriteFileWide(src + L"pre\\" + Wide(setup_.licence), licence_);
      request.pre.push_back(FromWide(src + L"pre\\" + Wide(setup_.licence), kShiftJis));
    }
    if (!setup_.last_view.empty()) {
      wintest::WriteFileWide(src + L"pre\\" + Wide(setup_.last_view), "read me\r\n");
      request.pre.push_back(FromWide(src + L"pre\\" + Wide(setup_.last_view), kShiftJis));
    }
    request.output = Core(name);
    orvpack::Findings findings;
    bool built = orvpack::BuildPackage(request, findings);
    std::string report;
    for (const auto& f : findings) report += orvpack::FormatFinding(f) + "\n";
    EXPECT_TRUE(built) << report;
    return dir_.WidePath(name);
  }

  /// Starts a program of the test (the package, or install.exe in archive
  /// mode), from the test's folder.
  ui::Process Run(const std::wstring& program, const std::vector<std::wstring>& arguments = {}) {
    ui::Process process = ui::Process::Start(program, arguments, dir_.WidePath());
    EXPECT_TRUE(process.Started()) << ui::Utf8(program);
    return process;
  }

  /// A copy of install.exe in the test's folder "app": archive mode installs
  /// beside the installer, which must not be the build's own folder.
  std::wstring InstallerInApp() {
    CreateDirectoryW(dir_.WidePath(L"app").c_str(), nullptr);
    const std::wstring installer = dir_.WidePath(L"app\\install.exe");
    EXPECT_TRUE(CopyFileW(InstallExe().c_str(), installer.c_str(), FALSE));
    return installer;
  }

  /// Answers the process's next message box (see wintest::AnswerBox).
  void Answer(const ui::Process& process, const std::wstring& caption, const std::wstring& text,
              int button) {
    wintest::AnswerBox(process.Id(), caption, text, button);
  }

  /// Presses OK on every message box the process shows until it ends; the
  /// boxes' captions and texts, in order.
  std::vector<std::pair<std::wstring, std::wstring>> Drain(const ui::Process& process) {
    std::vector<std::pair<std::wstring, std::wstring>> seen;
    ui::WaitUntil([&] {
      if (HWND box = ui::FindWindowOf(ui::MessageBoxOf(process.Id()))) {
        seen.emplace_back(ui::Text(box), ui::MessageText(box));
        ui::Press(box, IDOK);
        ui::WaitForWindowGone(box);
      }
      return !process.Running();
    });
    return seen;
  }

  /// The confirmation question of a self-extracting character install.
  std::wstring Question() const {
    return Wide(u8"オルベラキャラクタ\"") + Wide(setup_.app_name) +
           Wide(u8"\"をインストールします。\r\nよろしいですか？");
  }

  /// Answers the folder dialog with OK on what it shows.
  void AcceptFolder(const ui::Process& process) {
    HWND folder = ui::WaitForWindow(ui::DialogOf(process.Id(), kFolderCaption));
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(ui::Press(folder, kFolderOk));
    ASSERT_TRUE(ui::WaitForWindowGone(folder));
  }

  void ExpectExit(const ui::Process& process, DWORD code) {
    std::optional<DWORD> exit = process.WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "install.exe still runs";
    EXPECT_EQ(*exit, code);
  }

  void ExpectNoWindowLeft(const ui::Process& process) {
    ui::WindowQuery query;
    query.process_id = process.Id();
    query.class_name = L"#32770";
    EXPECT_EQ(ui::FindWindowOf(query), nullptr);
  }

  /// The uninstall record in an install folder.
  std::wstring Record(const std::wstring& install) const {
    return install + L"AB\\CD-01\\uinstall.ini";
  }

  wintest::ScratchDir dir_;
  SetupContents setup_;
  std::map<std::string, std::string> files_ = {
      {"AB\\CD-01\\AB-CD-01.orv", "[character]\r\n"},
      {"AB\\CD-01\\data\\表情.txt", "face\r\n"},
      {"readme.txt", "hello\r\n"},
  };
  std::string licence_ = LongLicence();
};

// --- A full install ------------------------------------------------------------

TEST_F(InstallTest, SelfExtractingWithLicenceAndFolderInstallsEverything) {
  setup_.dialogs = "LICENSEAGREE,FOLDERSELECT";
  setup_.licence = "license.txt";
  std::wstring package = Build();
  CreateDirectoryW(dir_.WidePath(L"target").c_str(), nullptr);
  wintest::HostStandIn host(dir_.WidePath());
  ASSERT_TRUE(host.Ready());

  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);

  // The licence: the character's name as caption, the text from the file,
  // agreeing refused until the last page has been shown.
  HWND licence = ui::WaitForWindow(ui::DialogOf(install.Id(), kAppName));
  ASSERT_NE(licence, nullptr);
  HWND text = GetDlgItem(licence, kLicenceText);
  EXPECT_EQ(ui::Text(text).substr(0, 14), L"Licence line 1");
  EXPECT_EQ(ui::ItemText(licence, kAgree), Wide(u8"同意する"));
  EXPECT_EQ(ui::ItemText(licence, kDisagree), Wide(u8"同意しない"));
  EXPECT_FALSE(ui::ItemEnabled(licence, kAgree));
  EXPECT_FALSE(ui::Press(licence, kAgree));
  ui::Scroll(text, SB_PAGEDOWN);
  EXPECT_FALSE(ui::ItemEnabled(licence, kAgree)) << "enabled before the end was shown";
  ASSERT_TRUE(ui::ScrollToEnd(text));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ItemEnabled(licence, kAgree); }))
      << "the agree button stayed disabled at the end of the text";
  ASSERT_TRUE(ui::Press(licence, kAgree));

  // The folder: the default shown without its last backslash, a new one typed.
  HWND folder = ui::WaitForWindow(ui::DialogOf(install.Id(), kFolderCaption));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(ui::ItemText(folder, kFolderEdit), dir_.WidePath(L"host"));
  ASSERT_TRUE(ui::SetItemText(folder, kFolderEdit, dir_.WidePath(L"target")));
  ASSERT_TRUE(ui::Press(folder, kFolderOk));

  Answer(install, kConfirmCaption, kDone, IDOK);
  ExpectExit(install, 0);

  // The files, below the folder typed (with the backslash the run added).
  const std::wstring target = dir_.WidePath(L"target\\");
  EXPECT_TRUE(Exists(target + L"readme.txt"));
  EXPECT_EQ(wintest::ReadFileWide(target + Wide(u8"AB\\CD-01\\data\\表情.txt")), "face\r\n");
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));

  // The record: the setup file plus every installed entry, relative.
  const std::wstring record = Record(target);
  ASSERT_TRUE(Exists(record));
  EXPECT_EQ(IniValue(record, L"options", L"Vendor"), L"AB");
  std::vector<std::wstring> installed;
  for (int i = 0;; ++i) {
    std::wstring value = IniValue(record, L"INSTALLEDFILE", (L"item" + std::to_wstring(i)).c_str());
    if (value == L"<none>") break;
    installed.push_back(value);
  }
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, (std::vector<std::wstring>{
                           L"AB\\", L"AB\\CD-01\\", L"AB\\CD-01\\AB-CD-01.orv",
                           L"AB\\CD-01\\data\\", Wide(u8"AB\\CD-01\\data\\表情.txt"),
                           L"readme.txt"}));

  // The uninstaller and its shortcut.
  EXPECT_EQ(FileVersionOf(target + L"dropfig.exe"), L"1.9.0.0");
  const std::string link = FromWide(ShortcutPath(), kShiftJis);
  platform::win32::ScopedCoInitialize com;
  std::optional<wintest::LinkFields> fields = wintest::LoadShellLink(link);
  ASSERT_TRUE(fields.has_value()) << "no shortcut";
  EXPECT_EQ(ToWide(fields->path, kShiftJis), target + L"dropfig.exe");
  EXPECT_EQ(ToWide(fields->working_directory, kShiftJis), target);
  EXPECT_EQ(fields->arguments, "");
  EXPECT_EQ(wintest::StoredShowCommand(link), SW_SHOWNORMAL);

  // The host was asked first and told last.
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"1032 AB|CD-01", "1031 AB|CD-01"}));
}

TEST_F(InstallTest, AFolderThatDoesNotExistIsRefusedAndTheDialogStays) {
  setup_.dialogs = "FOLDERSELECT";
  std::wstring package = Build();
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);

  HWND folder = ui::WaitForWindow(ui::DialogOf(install.Id(), kFolderCaption));
  ASSERT_NE(folder, nullptr);
  const std::wstring missing = dir_.WidePath(L"no such folder");
  for (const std::wstring& typed : {missing, std::wstring()}) {
    ASSERT_TRUE(ui::SetItemText(folder, kFolderEdit, typed));
    ASSERT_TRUE(ui::Press(folder, kFolderOk));
    Answer(install, kErrorCaption, Wide(u8"正しいフォルダを指定してください"), IDOK);
    EXPECT_TRUE(IsWindow(folder) && IsWindowVisible(folder)) << "the dialog closed";
    EXPECT_EQ(ui::ItemText(folder, kFolderEdit), typed) << "the text was changed";
  }
  // An existing folder typed with its backslash is taken as typed.
  ASSERT_TRUE(ui::SetItemText(folder, kFolderEdit, dir_.WidePath(L"host\\")));
  ASSERT_TRUE(ui::Press(folder, kFolderOk));
  Answer(install, kConfirmCaption, kDone, IDOK);
  ExpectExit(install, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"host\\readme.txt")));
  EXPECT_FALSE(Exists(missing));
}

/// Lists every folder from the drive's root down to `folder`, so that their
/// last-access times are settled before a folder browser looks at them. Wine
/// keeps a folder's last-access time in the item ids of the shell, and the
/// browser's preselection compares the ids of the typed path with those of
/// the tree byte for byte: a folder first read between the two (a fresh one,
/// on a file system that records access times) would break the preselection.
void SettleAccessTimes(const std::wstring& folder) {
  const std::wstring path = folder + L"\\";
  for (size_t end = path.find(L'\\'); end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
    WIN32_FIND_DATAW found;
    ScopedFindHandle search(FindFirstFileW((path.substr(0, end + 1) + L"*").c_str(), &found));
    while (search.IsValid() && FindNextFileW(search.Get(), &found)) {
    }
  }
}

TEST_F(InstallTest, TheFolderBrowserStartsAtTheTypedFolderAndFillsTheField) {
  setup_.dialogs = "FOLDERSELECT";
  std::wstring package = Build();
  // The target is near the drive's root, below folders that nothing else
  // changes while the browser is open (unlike the temporary folder).
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const wintest::ScratchDir near_root(FromWide(std::wstring(temp, 3), kShiftJis));
  const std::wstring target = near_root.WidePath(L"target");
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);
  HWND folder = ui::WaitForWindow(ui::DialogOf(install.Id(), kFolderCaption));
  ASSERT_NE(folder, nullptr);
  ASSERT_TRUE(ui::SetItemText(folder, kFolderEdit, target));
  SettleAccessTimes(target);
  ASSERT_TRUE(ui::Press(folder, 106));

  // The browser: another dialog of the installer, with the chosen folder
  // preselected; taking it as it stands puts its path into the field.
  ui::WindowQuery browser = ui::DialogOf(install.Id(), L"");
  browser.also = [folder](HWND window) { return window != folder && !ui::IsMessageBox(window); };
  HWND browse = ui::WaitForWindow(browser);
  ASSERT_NE(browse, nullptr) << "no folder browser";
  // The preselection arrives through the browser's start-up callback: wait
  // until its tree's selection has left the root before taking it.
  HWND tree = FindWindowExW(browse, nullptr, L"SysTreeView32", nullptr);
  ASSERT_NE(tree, nullptr) << "the browser has no folder tree";
  constexpr UINT kGetNextItem = 0x1100 + 10;  // TVM_GETNEXTITEM
  constexpr WPARAM kRoot = 0, kCaret = 9;     // TVGN_ROOT, TVGN_CARET
  ASSERT_TRUE(ui::WaitUntil([tree] {
    LRESULT caret = SendMessageW(tree, kGetNextItem, kCaret, 0);
    return caret != 0 && caret != SendMessageW(tree, kGetNextItem, kRoot, 0);
  })) << "the typed folder was never selected";
  ASSERT_TRUE(ui::Press(browse, IDOK));
  ASSERT_TRUE(ui::WaitForWindowGone(browse));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ItemText(folder, kFolderEdit) == target; }))
      << ui::Utf8(ui::ItemText(folder, kFolderEdit));
  ASSERT_TRUE(ui::Press(folder, kFolderOk));
  Answer(install, kConfirmCaption, kDone, IDOK);
  ExpectExit(install, 0);
  EXPECT_TRUE(Exists(target + L"\\readme.txt"));
}

// --- Cancelling ---------------------------------------------------------------------

TEST_F(InstallTest, NoToTheConfirmationEndsWithoutInstalling) {
  std::wstring package = Build();
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDNO);
  ExpectExit(install, 1);
  ExpectNoWindowLeft(install);
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
}

struct DialogCancel {
  const char* name;
  const char* dialogs;
  int button;   // pressed on the first dialog; 0 = the close command instead
  bool folder;  // the first dialog is the folder dialog
};

class InstallCancelTest : public InstallTest,
                          public ::testing::WithParamInterface<DialogCancel> {};

TEST_P(InstallCancelTest, RefusingADialogEndsTheRunSilently) {
  const DialogCancel& c = GetParam();
  setup_.dialogs = c.dialogs;
  setup_.licence = "license.txt";
  std::wstring package = Build();
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);
  HWND dialog = ui::WaitForWindow(ui::DialogOf(install.Id(), c.folder ? kFolderCaption : kAppName));
  ASSERT_NE(dialog, nullptr);
  // Escape (IDCANCEL without a control) ends neither dialog.
  ui::SendCommand(dialog, IDCANCEL);
  if (c.button)
    ASSERT_TRUE(ui::Press(dialog, c.button));
  else
    ui::Close(dialog);
  ExpectExit(install, 1);
  ExpectNoWindowLeft(install);
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, InstallCancelTest,
    ::testing::Values(DialogCancel{"LicenceRefused", "LICENSEAGREE,FOLDERSELECT", kDisagree, false},
                      DialogCancel{"LicenceClosed", "LICENSEAGREE", 0, false},
                      DialogCancel{"FolderCancelled", "FOLDERSELECT,LICENSEAGREE", kFolderCancel, true},
                      DialogCancel{"FolderClosed", "FOLDERSELECT", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTest, ClosingTheMainWindowDuringTheExtractionCancelsIt) {
  // Enough entries that the run is still going when the window closes.
  for (int i = 0; i < 1500; ++i)
    files_["AB\\CD-01\\data\\f" + std::to_string(i) + ".dat"] = std::string(200, 'x');
  std::wstring package = Build();
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);

  ui::WindowQuery progress;
  progress.process_id = install.Id();
  progress.title = L"\"" + kAppName + L"\" " + Wide(u8"インストール中");
  ASSERT_NE(ui::WaitForWindow(progress), nullptr) << "no progress window";
  ui::WindowQuery main;
  main.process_id = install.Id();
  main.class_name = L"TCharacterInstaller";
  main.visible_only = false;
  HWND main_window = ui::FindWindowOf(main);
  ASSERT_NE(main_window, nullptr);
  EXPECT_EQ(ui::Text(main_window), Wide(u8"オルベラキャラクタ"));
  ui::Close(main_window);

  Answer(install, kConfirmCaption, Wide(u8"インストールは中止されました。"), IDOK);
  Answer(install, kErrorCaption, kFailed, IDOK);
  ExpectExit(install, 1);
  // The files written before the cancel are gone again, and no record.
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\AB")));
  EXPECT_FALSE(Exists(Record(dir_.WidePath(L"host\\"))));
}

// --- The host and an installed character --------------------------------------------

TEST_F(InstallTest, AHostRunningTheCharacterStopsTheInstall) {
  std::wstring package = Build();
  wintest::HostStandIn host(dir_.WidePath(), 1);
  ASSERT_TRUE(host.Ready());
  ui::Process install = Run(package);
  Answer(install, kErrorCaption,
         kAppName + Wide(u8"(AB-CD-01)は現在起動中です。\r\n"
                         u8"オルベラを終了してから再度インストール処理を実行してください。"),
         IDOK);
  ExpectExit(install, 1);
  EXPECT_EQ(host.Log(), std::vector<std::string>{"1032 AB|CD-01"});
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
}

class AlreadyInstalledTest : public InstallTest, public ::testing::WithParamInterface<int> {};

TEST_P(AlreadyInstalledTest, AsksBeforeInstallingOverIt) {
  const int answer = GetParam();
  std::wstring package = Build();
  // The test looks below the installer's own folder: the test's folder.
  CreateDirectoryW(dir_.WidePath(L"AB").c_str(), nullptr);
  CreateDirectoryW(dir_.WidePath(L"AB\\CD-01").c_str(), nullptr);
  wintest::WriteFileWide(dir_.WidePath(L"AB\\CD-01\\AB-CD-01.orv"), "");
  wintest::WriteFileWide(dir_.WidePath(L"AB\\CD-01\\uinstall.ini"), "");

  ui::Process install = Run(package);
  Answer(install, kConfirmCaption,
         kAppName + Wide(u8"は既にインストール済みです．\r\n上書きインストールを行いますか？"),
         answer);
  if (answer == IDYES) {
    // No second question: straight to the install.
    Answer(install, kConfirmCaption, kDone, IDOK);
    ExpectExit(install, 0);
    EXPECT_TRUE(Exists(dir_.WidePath(L"host\\readme.txt")));
  } else {
    ExpectExit(install, 1);
    EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, AlreadyInstalledTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

// --- Archive mode and plug-ins -------------------------------------------------------

TEST_F(InstallTest, ArchiveModeCopiesTheArchiveAndAllowsOneInstallerAtATime) {
  setup_.dialogs = "FOLDERSELECT";
  std::wstring package = Build(L"package.exe");
  const std::wstring installer = InstallerInApp();

  ui::Process first = Run(installer, {package});
  // No confirmation: the folder dialog comes first, showing the installer's folder.
  HWND folder = ui::WaitForWindow(ui::DialogOf(first.Id(), kFolderCaption));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(ui::ItemText(folder, kFolderEdit), dir_.WidePath(L"app"));

  // While it waits, a second archive-mode installer is refused.
  ui::Process second = Run(installer, {package});
  Answer(second, kErrorCaption,
         Wide(u8"インストーラを一度に2個以上同時に起動することはできません。\r\n"
              u8"インストールを中止します。"),
         IDOK);
  ExpectExit(second, 1);

  ASSERT_TRUE(ui::Press(folder, kFolderOk));
  Answer(first, kConfirmCaption,
         L"\"" + kAppName + L"\"" + Wide(u8"の") + kDone, IDOK);
  ExpectExit(first, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"app\\readme.txt")));
  EXPECT_TRUE(Exists(Record(dir_.WidePath(L"app\\"))));
  EXPECT_EQ(wintest::ReadFileWide(dir_.WidePath(L"app\\OrvelaArchives\\package.exe")),
            wintest::ReadFileWide(package));
}

TEST_F(InstallTest, APlugInIsInstalledWithoutTheCharacterSteps) {
  setup_.install_mode = 2;
  setup_.uninstaller = false;
  std::wstring package = Build(L"plugin.exe");
  // Even with the character's files present, nobody asks about them.
  CreateDirectoryW(dir_.WidePath(L"AB").c_str(), nullptr);
  CreateDirectoryW(dir_.WidePath(L"AB\\CD-01").c_str(), nullptr);
  wintest::WriteFileWide(dir_.WidePath(L"AB\\CD-01\\AB-CD-01.orv"), "");
  wintest::WriteFileWide(dir_.WidePath(L"AB\\CD-01\\uinstall.ini"), "");
  wintest::HostStandIn host(dir_.WidePath(), 1);
  ASSERT_TRUE(host.Ready());

  ui::Process install = Run(package);
  Answer(install, kConfirmCaption,
         L"\"" + kAppName + Wide(u8"\"をインストールします。\r\nよろしいですか？"), IDYES);
  Answer(install, kConfirmCaption, kDone, IDOK);
  ExpectExit(install, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"host\\readme.txt")));
  EXPECT_FALSE(Exists(Record(dir_.WidePath(L"host\\"))));
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\dropfig.exe")));
  EXPECT_FALSE(Exists(ShortcutPath()));
  EXPECT_TRUE(host.Log().empty());
}

TEST_F(InstallTest, APlugInInArchiveModeSaysSoAtTheEnd) {
  setup_.install_mode = 1;
  setup_.uninstaller = false;
  std::wstring package = Build(L"plugin.exe");
  ui::Process install = Run(InstallerInApp(), {package});
  Answer(install, kConfirmCaption,
         L"\"" + kAppName + L"\"" + Wide(u8"プラグインのインストールが終了しました。"), IDOK);
  ExpectExit(install, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"app\\readme.txt")));
}

// --- Failing packages --------------------------------------------------------------

/// A package written directly with the ZIP writer, for what orvpack refuses.
std::wstring RawPackage(const wintest::ScratchDir& dir, std::vector<orvpack::ZipEntry> entries) {
  std::string bytes = wintest::ReadFileWide(InstallExe());
  orvpack::AppendZip(bytes, entries);
  std::wstring path = dir.WidePath(L"broken.exe");
  wintest::WriteFileWide(path, bytes);
  return path;
}

TEST_F(InstallTest, APackageWithoutASetupFileFailsAtStartUp) {
  std::wstring package = RawPackage(dir_, {Entry("readme.txt", "hello")});
  ui::Process install = Run(package);
  auto boxes = Drain(install);
  ExpectExit(install, 1);
  ASSERT_FALSE(boxes.empty());
  for (const auto& [caption, text] : boxes) EXPECT_EQ(caption, kErrorCaption) << ui::Utf8(text);
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
}

TEST_F(InstallTest, AnEscapingNameIsRefusedAndNothingIsExtracted) {
  std::wstring package = RawPackage(
      dir_, {Entry("readme.txt", "hello"), Entry("../escaped.txt", "out"),
             Entry("$preextractdir$/_$$$setting$$$_.ini", Sjis(setup_.Text()))});
  ui::Process install = Run(package);
  auto boxes = Drain(install);
  ExpectExit(install, 1);
  // The reader names the entry; nothing else is asked.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].first, kErrorCaption);
  EXPECT_NE(boxes[0].second.find(L"../escaped.txt"), std::wstring::npos)
      << ui::Utf8(boxes[0].second);
  for (const auto& [caption, text] : boxes) EXPECT_EQ(caption, kErrorCaption) << ui::Utf8(text);
  EXPECT_FALSE(Exists(dir_.WidePath(L"escaped.txt")));
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));
}

TEST_F(InstallTest, ACrcErrorFailsTheInstall) {
  setup_.uninstaller = false;
  orvpack::ZipEntry bad = Entry("broken.dat", std::string(5000, 'b'));
  bad.crc = 0x12345678;
  std::wstring package = RawPackage(
      dir_, {Entry("readme.txt", "hello"), bad,
             Entry("$preextractdir$/_$$$setting$$$_.ini", Sjis(setup_.Text()))});
  ui::Process install = Run(package);
  Answer(install, kConfirmCaption, Question(), IDYES);
  auto boxes = Drain(install);
  ExpectExit(install, 1);
  // The reader's own message (the check fails as the entry is closed, and
  // the reader names the package), then the installer's.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].first, kErrorCaption);
  EXPECT_NE(boxes[0].second.find(L"broken.exe"), std::wstring::npos) << ui::Utf8(boxes[0].second);
  EXPECT_EQ(boxes[1], std::make_pair(kErrorCaption, kFailed));
  EXPECT_FALSE(Exists(dir_.WidePath(L"host\\readme.txt")));  // the entry before it is undone
  EXPECT_FALSE(Exists(Record(dir_.WidePath(L"host\\"))));
}

// --- The silent run -----------------------------------------------------------------

std::wstring SilentLog() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"OrvelaInstall.log";
}

class SilentInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    DeleteFileW(SilentLog().c_str());
  }
  /// No window of the process ever shows while it runs.
  void ExpectNoWindowUntilExit(const ui::Process& process, DWORD code) {
    ui::WindowQuery query;
    query.process_id = process.Id();
    bool window_seen = false;
    ui::WaitUntil([&] {
      if (ui::FindWindowOf(query)) window_seen = true;
      return !process.Running();
    });
    EXPECT_FALSE(window_seen) << "a window showed in a silent run";
    ExpectExit(process, code);
  }
};

TEST_F(SilentInstallTest, InstallsItsOwnPackageWithoutAnyWindow) {
  setup_.dialogs = "LICENSEAGREE,FOLDERSELECT";
  setup_.licence = "license.txt";
  setup_.last_view = "readme-first.txt";
  std::wstring package = Build();
  ui::Process install = Run(package, {L"-S"});
  ExpectNoWindowUntilExit(install, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"host\\readme.txt")));
  EXPECT_TRUE(Exists(Record(dir_.WidePath(L"host\\"))));
  EXPECT_EQ(FileVersionOf(dir_.WidePath(L"host\\dropfig.exe")), L"1.9.0.0");
  EXPECT_TRUE(Exists(ShortcutPath()));
  // The success message went to the log.
  EXPECT_NE(wintest::ReadFileWide(SilentLog()).find(Sjis(u8"インストールは正常に終了しました。")),
            std::string::npos);
}

TEST_F(SilentInstallTest, InstallsANamedArchiveAndReportsFailureByExitCode) {
  std::wstring package = Build(L"package.exe");
  const std::wstring installer = InstallerInApp();
  ui::Process install = Run(installer, {L"-s", package});
  ExpectNoWindowUntilExit(install, 0);
  EXPECT_TRUE(Exists(dir_.WidePath(L"app\\readme.txt")));
  EXPECT_TRUE(Exists(Record(dir_.WidePath(L"app\\"))));

  // The host runs the character: failure, told by the exit code and the log.
  wintest::HostStandIn host(dir_.WidePath(), 1);
  ASSERT_TRUE(host.Ready());
  ui::Process refused = Run(installer, {L"-s", package});
  ExpectNoWindowUntilExit(refused, 1);
  EXPECT_NE(wintest::ReadFileWide(SilentLog()).find(Sjis(u8"は現在起動中です。")),
            std::string::npos);

  // A package that is not there.
  ui::Process missing = Run(installer, {L"-s", dir_.WidePath(L"nothing.exe")});
  ExpectNoWindowUntilExit(missing, 1);
}

// --- The uninstaller already installed ------------------------------------------------

struct InstalledUninstaller {
  const char* name;
  bool installed_is_1_9;  // else 1.10.0.0, which the installer takes for older
  bool read_only;
};

class InstalledUninstallerTest : public InstallTest,
                                 public ::testing::WithParamInterface<InstalledUninstaller> {};

TEST_P(InstalledUninstallerTest, IsReplacedByThePackagesOne) {
  const InstalledUninstaller& c = GetParam();
  // The package carries the other version.
  std::wstring package = Build(L"chara-setup.exe", DropfigStandIn(!c.installed_is_1_9));
  const std::wstring placed = dir_.WidePath(L"host\\dropfig.exe");
  ASSERT_TRUE(CopyFileW(DropfigStandIn(c.installed_is_1_9).c_str(), placed.c_str(), FALSE));
  if (c.read_only) SetFileAttributesW(placed.c_str(), FILE_ATTRIBUTE_READONLY);

  ui::Process install = Run(package, {L"-s"});
  ExpectExit(install, 0);
  // An older one is deleted first (read-only or not) and replaced; a newer one
  // is overwritten by the plain copy.
  EXPECT_EQ(FileVersionOf(placed), c.installed_is_1_9 ? L"1.10.0.0" : L"1.9.0.0");
  SetFileAttributesW(placed.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, InstalledUninstallerTest,
    ::testing::Values(InstalledUninstaller{"OlderIsReplaced", false, false},
                      InstalledUninstaller{"OlderReadOnlyIsReplaced", false, true},
                      InstalledUninstaller{"NewerIsOverwritten", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
