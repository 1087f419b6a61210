// The Windows uninstaller dropfig.exe: the list dialog, or with
// `-s <Vendor>-<Type>` a silent removal (see uninstaller/silent.h).
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/texts.h"
#include "platform/win32/windows_support.h"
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
  const platform::win32::ScopedLocalMemory<LPWSTR> argv(
      CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv) return args;
  for (int n = 1; n < count; ++n) {
    std::optional<std::string> exact = ShiftJisFromWide(argv.Get()[n]);
    all_exact = all_exact && exact.has_value();
    args.push_back(exact ? *exact : platform::win32::ShiftJisStandIn(argv.Get()[n]));
  }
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

/// The list dialog as a window: dialog template 1 (DialogBoxParamW, no
/// owner), its parameter the context.
class TWin32FrontEnd : public uninstaller::TListDialogFrontEnd {
 public:
  explicit TWin32FrontEnd(HINSTANCE instance) : instance_(instance) {}
  void RunListDialog(uninstaller::TUninstallerContext& context) override {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(1), nullptr, uninstaller::win32::UninstallDlgProc,
                    reinterpret_cast<LPARAM>(&context));
  }

 private:
  HINSTANCE instance_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  UtilsStartup();
  const std::string program = platform::Current().system->ProgramPath();
  uninstaller::TUninstallerContext context;
  context.folder = FileDirWithSlash(program);
  context.self_deletion = {program, SystemFolder(), /*through_batch=*/true};
  bool all_exact = true;
  const std::vector<std::string> args = Arguments(all_exact);
  uninstaller::TInvocation invocation = uninstaller::ParseArguments(args, /*folder_allowed=*/false);
  int code = 0;
  if (invocation.usage_error) {
    WriteStandardError("usage: dropfig [-s <Vendor>-<Type>]");
    code = 2;
  } else if (invocation.silent) {
    std::string refusal;
    if (!all_exact)
      refusal = std::string(myutils::texts::kUnusableArgument) + "\r\n" + invocation.character;
    else if (program.empty())
      refusal = myutils::texts::kProgramPathFailed;
    code = uninstaller::RunSilentRemoval(context, invocation.character, WriteStandardError, refusal);
  } else if (program.empty()) {
    // Without its own folder the uninstaller would search the current one.
    ShowError(myutils::texts::kProgramPathFailed);
    code = 1;
  } else {
    TWin32FrontEnd front_end(instance);
    code = uninstaller::UninstallerMain(context, front_end);
  }
  UtilsShutdown();
  return code;
}
