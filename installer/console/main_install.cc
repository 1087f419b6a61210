// The native installer `install`: the installer's run on a terminal.
//   install                 the package is this program's own file
//   install <archive>       archive mode on that file
//   install -s [<archive>]  a silent run
#include <filesystem>
#include <optional>
#include <string>

#include "installer/cmdline.h"
#include "installer/console/console_frontend.h"
#include "installer/sequence.h"
#include "installer/state.h"
#include "myutils/MyUtils.h"
#include "platform/posix/codec.h"
#include "platform/posix/paths.h"

int main(int argc, char** argv) {
  using namespace installer;
  // The run's state, and the arguments it starts from.
  TInstallerContext context;
  std::vector<std::string>& arguments = context.Arguments;
  arguments.push_back(platform::Current().system->ProgramPath());
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.empty()) continue;  // an empty argument is passed over
    // A file named on the command line is given to the core as a full path.
    if (i > 1 || arg.size() != 2 || (arg != "-s" && arg != "-S")) {
      std::error_code error;
      const std::filesystem::path full = std::filesystem::absolute(arg, error);
      if (!error && std::filesystem::exists(full, error)) arg = full.string();
    }
    std::optional<std::string> core = platform::posix::CorePath(arg);
    if (!core) core = platform::posix::Utf8ToAnsi(arg);
    if (!core) {
      // Kept in its place for the message; start-up refuses it.
      if (context.UnusableArgument == 0) context.UnusableArgument = arguments.size();
      arguments.push_back(platform::posix::AnsiStandIn(arg));
      continue;
    }
    std::string value = CutArgument(*core);
    if (!value.empty()) arguments.push_back(std::move(value));
  }

  console::TConsoleFrontEnd front;
  // Ctrl-C cancels an attended run between two entries; a silent run has no
  // front end to see it and simply ends.
  const bool silent = arguments.size() > 1 && LowerStr(arguments[1]) == "-s";
  if (!silent) console::TConsoleFrontEnd::CatchInterrupts();
  UtilsStartup();
  const int code = InstallerMain(context, front);
  UtilsShutdown();
  return code;
}
