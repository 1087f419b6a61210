// install.exe and dropfig.exe round trips that depend on how names reach the
// system: a character with Japanese file and folder names installed and
// removed on an English system (the ANSI code page 1252, where Shift-JIS
// bytes given to the ANSI calls would name other files), the uninstaller's
// own deletion there, and the Start-menu shortcut under a long profile path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

namespace {

namespace ui = wintest::ui;
using platform::win32::ScopedRegKey;
using ui::Wide;

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

/// UTF-16 to Shift-JIS, exactly (the test's texts all have such a form).
std::string Sjis(const std::wstring& wide) {
  return platform::win32::ShiftJisFromWide(wide).value_or("<no Shift-JIS form>");
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// Points the user's Start-menu Programs folder at another folder for the
/// object's lifetime, then back.
class ScopedProgramsFolder {
 public:
  explicit ScopedProgramsFolder(const std::wstring& folder) {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ | KEY_WRITE, key_.Receive()) !=
        ERROR_SUCCESS)
      return;
    std::wstring buffer(32767, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), type = 0;
    if (RegQueryValueExW(key_.Get(), L"Programs", nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS) {
      saved_ = buffer.substr(0, size / sizeof(wchar_t));
      saved_type_ = type;
    }
    set_ = Set(folder, REG_EXPAND_SZ);
  }
  ~ScopedProgramsFolder() {
    if (!key_.Get()) return;
    if (saved_)
      Set(*saved_, saved_type_);
    else
      RegDeleteValueW(key_.Get(), L"Programs");
  }
  bool IsSet() const { return set_; }

 private:
  bool Set(const std::wstring& value, DWORD type) {
    return RegSetValueExW(key_.Get(), L"Programs", 0, type,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  ScopedRegKey key_;
  std::optional<std::wstring> saved_;
  DWORD saved_type_ = REG_EXPAND_SZ;
  bool set_ = false;
};

std::wstring ProgramsFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, folder))) return L"";
  return folder;
}

class RoundTrip : public ::testing::Test {
 protected:
  /// A package of the character vendor/type with the given files (relative
  /// to the character's folder), installing into `install_`.
  std::wstring BuildPackage(const std::wstring& vendor, const std::wstring& type,
                            const std::vector<std::wstring>& files) {
    const std::wstring src = scratch_.WidePath(L"src\\");
    const std::wstring character = src + L"files\\" + vendor + L"\\" + type + L"\\";
    std::filesystem::create_directories(src + L"pre");
    for (const std::wstring& file : files) {
      std::filesystem::create_directories(std::filesystem::path(character + file).parent_path());
      EXPECT_TRUE(wintest::WriteFileWide(character + file, "data"));
    }
    const std::string setup =
        "[options]\r\nDefaultInstallDir=" + Sjis(install_) +
        "\r\nInstallMode=0\r\nAppName=" + Sjis(Wide(u8"テスト")) + "\r\nVendor=" + Sjis(vendor) +
        "\r\nType=" + Sjis(type) + "\r\nDialogs=\r\nUninstallExeDir=($INSTALLDIR)\r\n"
        "UninstallInfoDir=($INSTALLDIR)\\" + Sjis(vendor) + "\\" + Sjis(type) + "\\\r\nVersion=1\r\n"
        "[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n";
    EXPECT_TRUE(wintest::WriteFileWide(src + L"setup.ini", setup));
    EXPECT_TRUE(CopyFileW(ui::BuildPath(ORVELA_DROPFIG).c_str(), (src + L"pre\\dropfig.ex_").c_str(),
                          FALSE));
    const std::wstring package = scratch_.WidePath(L"setup.exe");
    EXPECT_TRUE(wintest::BuildPackageFrom(src, {L"pre\\dropfig.ex_"}, package));
    return package;
  }

  /// Runs a program to its end from the scratch folder: its exit code, or
  /// -1 when it did not end within a minute.
  int Run(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    ui::Process p = ui::Process::Start(program, arguments, scratch_.WidePath());
    std::optional<DWORD> code = p.WaitForExit(std::chrono::seconds(60));
    return code ? static_cast<int>(*code) : -1;
  }

  /// Installs the package silently and removes the character silently with
  /// the placed uninstaller, the last character, which then deletes itself.
  /// Afterwards the install folder holds what it held before.
  void InstallAndRemove(const std::wstring& vendor, const std::wstring& type,
                        const std::vector<std::wstring>& files) {
    const std::wstring package = BuildPackage(vendor, type, files);
    const std::vector<std::wstring> before = wintest::TreeListing(install_);
    const std::wstring shortcut = wintest::ShortcutPath();

    ASSERT_EQ(Run(package, {L"-s"}), 0);
    const std::wstring character = install_ + vendor + L"\\" + type + L"\\";
    for (const std::wstring& file : files)
      EXPECT_EQ(wintest::ReadFileWide(character + file), "data") << ui::Utf8(file);
    EXPECT_TRUE(Exists(character + L"uinstall.ini"));
    ASSERT_TRUE(Exists(install_ + L"dropfig.exe"));
    EXPECT_TRUE(Exists(shortcut)) << ui::Utf8(shortcut);

    ASSERT_EQ(Run(install_ + L"dropfig.exe", {L"-s", vendor + L"-" + type}), 0);
    EXPECT_TRUE(ui::WaitUntil([&] {
      return !Exists(install_ + L"dropfig.exe") && !Exists(install_ + L"dropfig.bat");
    }, std::chrono::seconds(60)));
    EXPECT_EQ(wintest::TreeListing(install_), before);
    EXPECT_FALSE(Exists(shortcut));
    EXPECT_FALSE(Exists(wintest::ShortcutFolderPath()));
  }

  void SetUp() override {
    install_ = scratch_.WidePath(Wide(u8"オルベラ\\"));
    std::filesystem::create_directories(install_ + L"plugins");
  }

  wintest::ScratchDir scratch_;
  std::wstring install_;
};

// Runs only under a Western locale (CTest's win.EnglishSystemTest.cp1252):
// Wine gives every program of the run, those this test starts too, the ANSI
// code page 1252, where the bytes of 作者 would name "ìŽÒ".
using EnglishSystemTest = RoundTrip;

TEST_F(EnglishSystemTest, JapaneseNamesInstallAndRemoveAlike) {
  ASSERT_EQ(GetACP(), 1252u) << "this suite is meant for the code page 1252 run";
  // 作者\種類 with a file in データ; 表 and ソ end in the byte 0x5C.
  InstallAndRemove(Wide(u8"作者"), Wide(u8"種類"),
                   {Wide(u8"作者-種類.orv"), Wide(u8"データ\\顔.hp2"), Wide(u8"表\\ソフト.txt")});
}

using LongProfileTest = RoundTrip;

TEST_F(LongProfileTest, ShortcutIsMadeAndRemoved) {
  // A profile folder as a long user name would make it: well past the 127
  // bytes an OpenFile probe takes, with the shortcut's name on top.
  const std::wstring programs =
      scratch_.WidePath(L"Profiles\\" + std::wstring(40, L'u') + L"\\Start Menu\\Programs");
  std::filesystem::create_directories(programs);
  ScopedProgramsFolder redirected(programs);
  ASSERT_TRUE(redirected.IsSet());
  ASSERT_EQ(ProgramsFolder(), programs);
  ASSERT_GT(Sjis(wintest::ShortcutPath()).size(), 160u);
  InstallAndRemove(L"AB", L"CD-01", {L"AB-CD-01.orv", L"dat\\face.hp2"});
}

}  // namespace
