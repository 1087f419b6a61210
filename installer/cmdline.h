// The installer's command line: the arguments after the program's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace installer {

/// Longest argument kept, in bytes; longer ones are cut.
inline constexpr size_t kMaxArgument = 4096;

/// Splits text at blanks and control characters (bytes up to 0x20); a stretch
/// in double quotes may hold blanks and loses its quotes; empty arguments
/// (an empty pair of quotes) are passed over. No argument is empty.
std::vector<std::string> SplitArguments(std::string_view text);

/// The text behind the program's name in a whole command line (as
/// GetCommandLineA gives it): the name is the first argument by the same
/// rules.
std::string_view AfterProgramName(std::string_view command_line);

}  // namespace installer
