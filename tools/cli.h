// The command line of orvpack, kept apart from main() so that tests can run
// whole commands and look at what they print.
#pragma once

#include <string>
#include <vector>

namespace orvpack {

/// Exit codes.
inline constexpr int kExitOk = 0;     // done; for check: no error found
inline constexpr int kExitError = 1;  // failed; for check: an error was found
inline constexpr int kExitUsage = 2;  // the command line was wrong

/// Runs one command. `args` are the arguments after the program name, as the
/// system gave them (UTF-8 on Linux, the ANSI code page on Windows). What the
/// command prints goes to out (the result) and err (problems), in UTF-8.
int RunOrvpack(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace orvpack
