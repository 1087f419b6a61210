/*
 * Builds installer packages for the end-to-end tests and gives the Start-menu paths the installer
 * uses. Each wide path is turned into the Shift-JIS text the package builder takes, with this
 * build's install.exe as the stub. The builder's findings go to standard error. The shortcut paths
 * sit in the current user's Programs folder.
 */
#include "platform/win32/tests/packages.h"

#include <cstdio>

#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"
#include "tools/build.h"

namespace wintest {
namespace {

std::string Sjis(const std::wstring& path) {
  // A path with no Shift-JIS form becomes a marker text, so the request can still be filled in.
  return platform::win32::ShiftJisFromWide(path).value_or("<no Shift-JIS form>");
}

}  // namespace

bool BuildPackageFrom(const std::wstring& source, const std::vector<std::wstring>& pre,
                      const std::wstring& output) {
  orvpack::BuildRequest request;
  request.stub = Sjis(ui::BuildPath(ORVELA_INSTALL_EXE));
  request.files = Sjis(source + L"files");
  request.setup = Sjis(source + L"setup.ini");
  for (const std::wstring& file : pre) request.pre.push_back(Sjis(source + file));
  request.output = Sjis(output);
  orvpack::Findings findings;
  const bool built = orvpack::BuildPackage(request, findings);
  // Findings are printed whether the build succeeded or not.
  for (const orvpack::Finding& finding : findings)
    std::fprintf(stderr, "%s\n", orvpack::FormatFinding(finding).c_str());
  return built;
}

std::wstring ShortcutFolderPath() {
  // The shell call needs a buffer of at least MAX_PATH characters.
  wchar_t programs[MAX_PATH + 1] = {};
  SHGetSpecialFolderPathW(nullptr, programs, CSIDL_PROGRAMS, FALSE);
  return std::wstring(programs) + L"\\" + ui::Wide(u8"オルベラデスク");
}

std::wstring ShortcutPath() {
  return ShortcutFolderPath() + L"\\" + ui::Wide(u8"オルベラキャラクタアンインストール.lnk");
}

}  // namespace wintest
