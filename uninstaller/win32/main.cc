// The Windows uninstaller dropfig.exe: the list dialog, or with
// `-s <Vendor>-<Type>` a silent removal (see uninstaller/silent.h).
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/silentui.h"
#include "platform/win32/windows_support.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/silent.h"
#include "uninstaller/uninstmain.h"
#include "uninstaller/win32/listdialog.h"

namespace {

using platform::win32::FromWide;
using platform::win32::kShiftJis;

/// The arguments after the program's name, in code page 932.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int n = 1; n < count; ++n) args.push_back(FromWide(argv[n], kShiftJis));
  LocalFree(argv);
  return args;
}

std::string SystemFolder() {
  char folder[MAX_PATH];
  UINT length = GetSystemDirectoryA(folder, sizeof folder);
  return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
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
  uninstaller::Invocation invocation =
      uninstaller::ParseArguments(Arguments(), /*folder_allowed=*/false);
  int code = 0;
  if (invocation.usage_error) {
    WriteStandardError("usage: dropfig [-s <Vendor>-<Type>]");
    code = 2;
  } else if (invocation.silent) {
    TSilentUserInterface silent(SilentLogPath(uninstaller::kSilentLogName), WriteStandardError);
    platform::ScopedServices quiet({nullptr, nullptr, &silent, nullptr, nullptr});
    silent.Note("dropfig -s " + invocation.character);
    code = uninstaller::SilentRemove(invocation.character, FileDirWithSlash(program));
    silent.Note(std::string("exit code ").append(IntToDec(code)));
  } else {
    code = uninstaller::UninstallerMain([instance] {
      DialogBoxParamW(instance, MAKEINTRESOURCEW(1), nullptr, uninstaller::win32::UninstallDlgProc,
                      0);
    });
  }
  UtilsShutdown();
  return code;
}
