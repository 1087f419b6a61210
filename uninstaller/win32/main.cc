// The Windows uninstaller dropfig.exe: the list dialog, or with
// `-s <Vendor>-<Type>` a silent removal (see uninstaller/silent.h).
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/silentui.h"
#include "myutils/texts.h"
#include "platform/win32/windows_support.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/silent.h"
#include "uninstaller/uninstmain.h"
#include "uninstaller/win32/listdialog.h"

namespace {

using platform::win32::ShiftJisFromWide;

/// The arguments after the program's name, in code page 932. One that has
/// no exact code-page-932 form comes as a stand-in, and `all_exact` says so.
std::vector<std::string> Arguments(bool& all_exact) {
  std::vector<std::string> args;
  all_exact = true;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int n = 1; n < count; ++n) {
    std::optional<std::string> exact = ShiftJisFromWide(argv[n]);
    all_exact = all_exact && exact.has_value();
    args.push_back(exact ? *exact : platform::win32::ShiftJisStandIn(argv[n]));
  }
  LocalFree(argv);
  return args;
}

/// The system folder, where cmd.exe and ping.exe are; empty when it cannot
/// be named exactly (they are then searched for by name).
std::string SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::string();
  return ShiftJisFromWide(std::wstring_view(folder, length)).value_or("");
}

/// One line on standard error, when the process has one.
void WriteStandardError(std::string_view line) {
  platform::Current().system->WriteStandardError(std::string(line) + "\r\n");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UtilsStartup();
  const std::string program = platform::Current().system->ProgramPath();
  uninstaller::SetSelfDeletion({program, SystemFolder(), /*through_batch=*/true});
  bool all_exact = true;
  const std::vector<std::string> args = Arguments(all_exact);
  uninstaller::Invocation invocation = uninstaller::ParseArguments(args, /*folder_allowed=*/false);
  int code = 0;
  if (invocation.usage_error) {
    WriteStandardError("usage: dropfig [-s <Vendor>-<Type>]");
    code = 2;
  } else if (invocation.silent) {
    TSilentUserInterface silent(SilentLogPath(uninstaller::kSilentLogName), WriteStandardError);
    platform::ScopedServices quiet({nullptr, nullptr, &silent, nullptr, nullptr});
    silent.Note("dropfig -s " + invocation.character);
    if (!all_exact) {
      ShowError(std::string(myutils::texts::kUnusableArgument) + "\r\n" + invocation.character);
      code = 1;
    } else if (program.empty()) {
      ShowError(myutils::texts::kProgramPathFailed);
      code = 1;
    } else {
      code = uninstaller::SilentRemove(invocation.character, FileDirWithSlash(program));
    }
    silent.Note(std::string("exit code ").append(IntToDec(code)));
  } else if (program.empty()) {
    // Without its own folder the uninstaller would search the current one.
    ShowError(myutils::texts::kProgramPathFailed);
    code = 1;
  } else {
    code = uninstaller::UninstallerMain([instance] {
      DialogBoxParamW(instance, MAKEINTRESOURCEW(1), nullptr, uninstaller::win32::UninstallDlgProc,
                      0);
    });
  }
  UtilsShutdown();
  return code;
}
