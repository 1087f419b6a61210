// install.exe: the installer's program entry on Windows.
//
//   install                 install the package appended to this program
//   install <archive>       archive mode: install that package file
//   install -s [<archive>]  a silent run (see the README)
//
// The command line is read whole and split by the installer's own rules
// (installer/cmdline.h); it is taken in UTF-16 and turned into Shift-JIS, so
// a Japanese path arrives intact whatever the system's ANSI code page is.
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

  Arguments.clear();
  Arguments.push_back(platform::Current().system->ProgramPath());
  std::string command_line =
      platform::win32::FromWide(GetCommandLineW(), platform::win32::kShiftJis);
  for (std::string& argument : SplitArguments(AfterProgramName(command_line)))
    Arguments.push_back(std::move(argument));

  win32::TWin32FrontEnd front(instance);
  SetFrontEnd(&front);
  UtilsStartup();
  const int code = InstallerMain();
  UtilsShutdown();
  SetFrontEnd(nullptr);
  return code;
}
