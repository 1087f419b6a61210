// orvpack, the package tool for character authors: builds a self-extracting
// package, lists and checks one, and extracts one the way the installer does.
#include <cstdio>
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "tools/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  UtilsStartup();
  int code = orvpack::RunOrvpack(args, out, err);
  UtilsShutdown();
  // Problems first, so that a warning stands before the "wrote" line.
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stderr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return code;
}
