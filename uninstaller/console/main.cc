// The native console uninstaller (see console.h).
#include <cstdio>
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "uninstaller/console/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The utilities are started before RunConsole and shut down after it; argv[0] is left out of
  // args.
  UtilsStartup();
  int code = uninstaller::RunConsole(args, stdin, stdout);
  UtilsShutdown();
  return code;
}
