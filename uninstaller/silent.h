// Silent removal, for scripts and package managers:
//
//   dropfig -s <Vendor>-<Type> [folder]
//
// removes that character by the same rules as the dialog, with no window and
// nobody asked. Every message goes to standard error and is appended to the
// log <temporary folder>OrvelaUninstall.log (code page 932, CR LF), framed by
// a first line "dropfig -s <Vendor>-<Type>" and a last line "exit code <n>".
// After the last character the shortcut and the uninstaller go as after the
// dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uninstaller/context.h"

namespace uninstaller {

/// What the command line asks for.
struct TInvocation {
  bool silent = false;
  std::string character;  // "<Vendor>-<Type>" of a silent removal
  std::string folder;     // the folder to search below; empty: the program's
  bool usage_error = false;
};

/// Reads the arguments after the program's name: `-s <Vendor>-<Type>` (a
/// silent removal) and, where `folder_allowed`, a folder as the last
/// argument. Where no folder is allowed, anything not starting with the
/// switch asks for the dialog; otherwise anything else is a usage error.
TInvocation ParseArguments(const std::vector<std::string>& args, bool folder_allowed);

/// The file name of the silent removals' log in the temporary folder.
inline constexpr char kSilentLogName[] = "OrvelaUninstall.log";

/// Removes the character "<Vendor>-<Type>" found two levels below the
/// context's folder by the dialog's rules, its messages going to the user
/// interface in use. The record is found even when its .orv file
/// is gone, as after a removal that stopped at a file that resisted, so the
/// removal can be repeated. A name that more than one record's Vendor and
/// Type make up is refused. When no record at all is left afterwards the
/// uninstaller goes (SelfDelete). 0 when it was removed; 1 when it was not
/// found or not found once, the host runs it or gave no answer, a listed
/// item resisted or was refused, or another instance runs.
int SilentRemove(TUninstallerContext& context, std::string_view character);

/// A silent removal as the programs run it: every message goes to the log
/// kSilentLogName and to `sink` (standard error, one line each, when empty),
/// framed by the first and last lines described above. A non-empty
/// `refusal` is shown as an error in place of the removal, which then ends
/// with 1. The exit code.
int RunSilentRemoval(TUninstallerContext& context, std::string_view character,
                     std::function<void(std::string_view)> sink, std::string_view refusal = {});

}  // namespace uninstaller
