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
/// The same rules on a UTF-16 command line (as GetCommandLineW gives it),
/// without the cut: each argument is converted, then cut by CutArgument. The
/// result is the same as converting first, since no second byte of a
/// double-byte character is a blank or a quote.
std::vector<std::u16string> SplitArguments(std::u16string_view text);

/// The text behind the program's name in a whole command line: the name is
/// the first argument by the same rules.
std::string_view AfterProgramName(std::string_view command_line);
std::u16string_view AfterProgramName(std::u16string_view command_line);

/// An argument cut to kMaxArgument bytes at the start of a character.
std::string CutArgument(std::string_view argument);

}  // namespace installer
