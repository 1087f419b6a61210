// Windows command lines split into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

/// Splits a command line by the rules of CommandLineToArgvW. Argument 0 is
/// the program: up to the next double quote when it starts with one (no
/// escapes), else up to the first blank. Every later argument ends at a blank
/// outside quotes; 2n backslashes before a double quote give n backslashes
/// and the quote opens or closes a quoted part; 2n+1 give n backslashes and a
/// literal quote; a third quote in a row gives a literal quote; other
/// backslashes are literal. Blanks are spaces and tabs. Works on UTF-8 or
/// ASCII text (never on code page 932, whose second bytes can be 0x5C).
/// An empty line gives no arguments.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace platform::posix
