// install.exe: the installer's program entry on Windows.
//
//   install                 install the package appended to this program
//   install <archive>       archive mode: install that package file
//   install -s [<archive>]  a silent run (see the README)
//
// The command line is read whole and split by the installer's own rules
// (installer/cmdline.h); it is taken in UTF-16 and each argument turned into
// Shift-JIS exactly, so a Japanese path arrives intact whatever the system's
// ANSI code page is, and one that Shift-JIS cannot hold is refused.
#include "installer/cmdline.h"
#include "installer/sequence.h"
#include "installer/state.h"
#include "installer/win32/win32_frontend.h"
#include "myutils/MyUtils.h"
#include "platform/win32/windows_support.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace installer;
  InitCommonControls();  // the progress bar's window class

  // The run's state, and the arguments it starts from.
  TInstallerContext context;
  std::vector<std::string>& arguments = context.Arguments;
  arguments.push_back(platform::Current().system->ProgramPath());
  const std::wstring_view line = GetCommandLineW();
  const std::u16string_view command_line(reinterpret_cast<const char16_t*>(line.data()),
                                         line.size());
  for (const std::u16string& argument : SplitArguments(AfterProgramName(command_line))) {
    const std::wstring wide(argument.begin(), argument.end());
    if (std::optional<std::string> exact = platform::win32::ShiftJisFromWide(wide)) {
      arguments.push_back(CutArgument(*exact));
    } else {
      // Kept in its place, so the switch is still seen, but only for the
      // message: start-up refuses it.
      if (context.UnusableArgument == 0) context.UnusableArgument = arguments.size();
      arguments.push_back(platform::win32::ShiftJisStandIn(wide));
    }
  }

  win32::TWin32FrontEnd front(instance);
  UtilsStartup();
  const int code = InstallerMain(context, front);
  UtilsShutdown();
  return code;
}
