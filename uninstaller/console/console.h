// The native console uninstaller: the characters installed two folder levels
// below a folder are listed on the terminal and the one chosen by its number
// is removed by the dialog's rules and with its messages. After the last one
// the Start-menu shortcut and the Windows uninstaller dropfig.exe installed
// in that folder are deleted. `-s <Vendor>-<Type>` removes one character
// silently (see uninstaller/silent.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace uninstaller {

/// The folder to search, in core form with a trailing backslash: `given`
/// (a Linux path, absolute or relative, or a Windows path such as
/// "C:\Orvela") or, when empty, the program's own folder. Empty when the
/// path cannot be named in code page 932.
std::string ConsoleFolder(const std::string& given);

/// Runs the console program with the arguments after its name (UTF-8).
/// The list and the prompt go to `out`, answers come from `in`; message
/// boxes go through the user interface in use. Silent removal writes its
/// messages to standard error. The exit code: 0, 1 for a silent removal
/// that failed, 2 for a usage error.
int RunConsole(const std::vector<std::string>& args, FILE* in, FILE* out);

}  // namespace uninstaller
