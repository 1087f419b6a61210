// A .lnk file written on Linux by the POSIX backend's serialiser (the native
// program write_lnk), loaded by the shell's own IShellLinkA: whatever the
// Linux-side installer writes must read on Windows as the shortcut it meant.
//
// CTest runs write_lnk first and hands this test the file and the fields it
// wrote: "--posix-lnk LINK TARGET WORKING_DIR ARGUMENTS SHOW_CMD DESCRIPTION"
// on the command line, LINK a Linux path. Without them the test is skipped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/tests/shell_link.h"
#include "platform/win32/windows_support.h"

namespace {

using platform::win32::FromWide;
using platform::win32::ScopedCoInitialize;

/// The six values after "--posix-lnk" on this program's command line, in the
/// ANSI code page (read as UTF-16, since they carry Japanese).
std::optional<std::vector<std::string>> PosixLinkArguments() {
  int count = 0;
  const platform::win32::ScopedLocalMemory<LPWSTR> owner(
      CommandLineToArgvW(GetCommandLineW(), &count));
  if (!owner) return std::nullopt;
  LPWSTR* arguments = owner.Get();
  std::optional<std::vector<std::string>> values;
  for (int i = 0; i + 6 < count; ++i) {
    if (std::wstring_view(arguments[i]) != L"--posix-lnk") continue;
    values.emplace();
    for (int j = i + 1; j <= i + 6; ++j) values->push_back(FromWide(arguments[j], CP_ACP));
    break;
  }
  return values;
}

/// A Linux path as Wine names it on its Z: drive, the root of the Linux
/// file system.
std::string DrivePathOf(std::string linux_path) {
  for (char& c : linux_path)
    if (c == '/') c = '\\';
  return "Z:" + linux_path;
}

TEST(PosixShellLinkTest, ShellReadsWhatTheSerialiserWrote) {
  std::optional<std::vector<std::string>> values = PosixLinkArguments();
  if (!values)
    GTEST_SKIP() << "no .lnk from write_lnk: configure the Windows build with "
                    "-DORVELA_NATIVE_WRITE_LNK=<native build>/platform/write_lnk";
  const std::string link_path = DrivePathOf((*values)[0]);
  ScopedCoInitialize com;
  std::optional<wintest::LinkFields> link = wintest::LoadShellLink(link_path);
  ASSERT_TRUE(link) << "the shell cannot load " << link_path;
  EXPECT_EQ(link->path, (*values)[1]);
  EXPECT_EQ(link->working_directory, (*values)[2]);
  EXPECT_EQ(link->arguments, (*values)[3]);
  EXPECT_EQ(wintest::StoredShowCommand(link_path), std::stoi((*values)[4]));
  EXPECT_EQ(link->description, (*values)[5]);
}

}  // namespace
