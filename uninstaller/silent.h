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

#include "platform/platform.h"

namespace uninstaller {

/// What the command line asks for.
struct Invocation {
  bool silent = false;
  std::string character;  // "<Vendor>-<Type>" of a silent removal
  std::string folder;     // the folder to search below; empty: the program's
  bool usage_error = false;
};

/// Reads the arguments after the program's name: nothing (the dialog),
/// `-s <Vendor>-<Type>` and, where `folder_allowed`, a folder as the last
/// argument. Anything else is a usage error.
Invocation ParseArguments(const std::vector<std::string>& args, bool folder_allowed);

/// The log of silent removals.
std::string SilentLogPath();

/// A message box that asks nobody: each box becomes one line,
/// "[caption] text" (its line breaks made blanks), handed to `sink` (for
/// standard error) and appended to the log, as the silent install writes
/// its own; the answer is the box's first button.
class SilentUserInterface : public platform::UserInterface {
 public:
  SilentUserInterface(std::string log_path, std::function<void(std::string_view)> sink)
      : log_path_(std::move(log_path)), sink_(std::move(sink)) {}
  int ShowMessage(platform::WindowHandle owner, std::string_view text, std::string_view caption,
                  unsigned flags) override;
  /// Writes one line of the program's own (the run's first and last).
  void Note(std::string_view line);

 private:
  std::string log_path_;
  std::function<void(std::string_view)> sink_;
};

/// Removes the character "<Vendor>-<Type>" found two levels below `folder`
/// (ending with a backslash) by the dialog's rules, its messages going to
/// the user interface in use. The record is found even when its .orv file
/// is gone, as after a removal that stopped at a file that resisted, so the
/// removal can be repeated. When no listed character is left afterwards the
/// uninstaller goes (SelfDelete). 0 when it was removed; 1 when it was not
/// found, the host runs it, a listed file resisted, or another instance
/// runs.
int SilentRemove(std::string_view character, const std::string& folder);

}  // namespace uninstaller
