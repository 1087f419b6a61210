// install.exe under Wine against what others leave in the host folder: a
// folder link planted where a character's files would go, and a setup file
// that tries to slip the host's own files into the uninstall record. Both
// runs are silent; what they leave is checked with the system's own calls,
// and the seeded character is removed again with the real dropfig.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/tests/packages.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/zipwriter.h"

namespace {

namespace ui = wintest::ui;
using orvpack::Entry;
using ui::Sjis;
using ui::Wide;

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SilentLog() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"OrvelaInstall.log";
}

/// The Unix name Wine gives a Windows path (UTF-8); empty when it has none.
std::string UnixName(const std::wstring& path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(path.c_str());
  if (!name) return {};
  std::string unix_name = name;
  HeapFree(GetProcessHeap(), 0, name);
  return unix_name;
}

/// Makes `link` a symbolic link to the folder `target` on the Linux side, as
/// a user or another program could: Wine starts /bin/ln as a Unix program
/// (with no process handle to wait on), so the link is awaited.
bool PlantUnixLink(const std::wstring& target, const std::wstring& link) {
  const std::string unix_target = UnixName(target), unix_link = UnixName(link);
  if (unix_target.empty() || unix_link.empty()) return false;
  std::wstring command = L"Z:\\bin\\ln -s \"" + Wide(unix_target) + L"\" \"" + Wide(unix_link) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return false;
  if (info.hThread) CloseHandle(info.hThread);
  if (info.hProcess) CloseHandle(info.hProcess);
  return ui::WaitUntil([&] { return Exists(link); });
}

/// A setup file for AB/CD-01 installed into `host`, with `more` appended.
std::string SetupText(const std::wstring& host, const std::string& more = "") {
  return "[options]\r\nDefaultInstallDir=" + platform::win32::FromWide(host, platform::win32::kShiftJis) +
         "\r\nInstallMode=0\r\nAppName=Seeded\r\nVendor=AB\r\nType=CD-01\r\nDialogs=\r\n"
         "UninstallExeDir=($INSTALLDIR)\r\nUninstallInfoDir=($INSTALLDIR)\\AB\\CD-01\\\r\n"
         "Version=1\r\n[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n" +
         more;
}

class HostFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = dir_.WidePath(L"Host\\");
    CreateDirectoryW(host_.c_str(), nullptr);
    DeleteFileW(SilentLog().c_str());
    DeleteFileW(wintest::ShortcutPath().c_str());
  }
  void TearDown() override { DeleteFileW(wintest::ShortcutPath().c_str()); }

  /// install.exe with the character's files and the setup file `setup`
  /// appended, the real dropfig.exe as the uninstaller it carries.
  std::wstring Package(const std::string& setup) {
    std::string bytes = wintest::ReadFileWide(ui::BuildPath(ORVELA_INSTALL_EXE));
    orvpack::AppendZip(
        bytes, {Entry("AB/", ""), Entry("AB/CD-01/", ""), Entry("AB/CD-01/AB-CD-01.orv", "orv"),
                Entry("AB/CD-01/data.txt", "data"),
                Entry("$preextractdir$/_$$$setting$$$_.ini", setup),
                Entry("$preextractdir$/dropfig.ex_",
                      wintest::ReadFileWide(ui::BuildPath(ORVELA_DROPFIG)))});
    const std::wstring path = dir_.WidePath(L"chara-setup.exe");
    EXPECT_TRUE(wintest::WriteFileWide(path, bytes));
    return path;
  }

  /// Runs `program` silently; its exit code, or -1 when it did not end.
  int RunSilently(const std::wstring& program, std::vector<std::wstring> arguments) {
    ui::Process p = ui::Process::Start(program, arguments, dir_.WidePath());
    EXPECT_TRUE(p.Started()) << ui::Utf8(program);
    std::optional<DWORD> code = p.WaitForExit(std::chrono::seconds(60));
    return code ? static_cast<int>(*code) : -1;
  }

  wintest::ScratchDir dir_;
  std::wstring host_;
};

TEST_F(HostFolderTest, NothingIsWrittenThroughAFolderLinkPlantedInTheHostFolder) {
  const std::wstring elsewhere = dir_.WidePath(L"X1out");
  CreateDirectoryW(elsewhere.c_str(), nullptr);
  ASSERT_TRUE(PlantUnixLink(elsewhere, host_ + L"AB"));
  // Wine shows the link as one, which is what the installer asks.
  ASSERT_NE(GetFileAttributesW((host_ + L"AB").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

  EXPECT_EQ(RunSilently(Package(SetupText(host_)), {L"-s"}), 1);
  // Refused before anything was written, naming the link.
  EXPECT_EQ(wintest::TreeListing(elsewhere), std::vector<std::wstring>{});
  EXPECT_FALSE(Exists(host_ + L"dropfig.exe"));
  const std::string log = wintest::ReadFileWide(SilentLog());
  EXPECT_NE(log.find(Sjis(u8"シンボリックリンクまたはジャンクションがあるため")), std::string::npos)
      << log;
  EXPECT_NE(log.find(platform::win32::FromWide(host_ + L"AB", platform::win32::kShiftJis)),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("exit code 1\r\n"), std::string::npos) << log;
}

TEST_F(HostFolderTest, ASeededPackageIsInstalledAndRemovedWithTheHostsFilesIntact) {
  // The host's own program and another character, which the seeded keys name.
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"OrvelaDesk.exe", "MZ host"));
  CreateDirectoryW((host_ + L"VB").c_str(), nullptr);
  CreateDirectoryW((host_ + L"VB\\TB").c_str(), nullptr);
  ASSERT_TRUE(wintest::WriteFileWide(host_ + L"VB\\TB\\VB-TB.orv", "orv"));
  ASSERT_TRUE(wintest::WriteFileWide(
      host_ + L"VB\\TB\\uinstall.ini",
      "[options]\r\nAppName=Other\r\nVendor=VB\r\nType=TB\r\nVersion=1\r\n"
      "[INSTALLEDFILE]\r\nitem0=VB\\TB\\VB-TB.orv\r\n"));

  const std::string seeded = SetupText(
      host_, "[INSTALLEDFILE]\r\nitem4=OrvelaDesk.exe\r\nitem5=VB\\TB\\uinstall.ini\r\n"
             "item6=VB\\TB\\VB-TB.orv\r\n");
  EXPECT_EQ(RunSilently(Package(seeded), {L"-s"}), 0);
  ASSERT_TRUE(Exists(host_ + L"AB\\CD-01\\data.txt"));
  const std::string record = wintest::ReadFileWide(host_ + L"AB\\CD-01\\uinstall.ini");
  EXPECT_EQ(record.find("OrvelaDesk.exe"), std::string::npos) << record;
  EXPECT_EQ(record.find("VB\\TB"), std::string::npos) << record;

  EXPECT_EQ(RunSilently(host_ + L"dropfig.exe", {L"-s", L"AB-CD-01"}), 0);
  EXPECT_FALSE(Exists(host_ + L"AB"));
  EXPECT_EQ(wintest::ReadFileWide(host_ + L"OrvelaDesk.exe"), "MZ host");
  EXPECT_TRUE(Exists(host_ + L"VB\\TB\\uinstall.ini"));
  EXPECT_TRUE(Exists(host_ + L"VB\\TB\\VB-TB.orv"));
  // Another character is left, so the uninstaller stays too.
  EXPECT_TRUE(Exists(host_ + L"dropfig.exe"));
}

}  // namespace
