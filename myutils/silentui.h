// The message sink of a silent run, shared by both programs: every message
// box becomes one line on standard error and in a log file, answered at once
// with the box's first button (OK, Yes).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

/// <temporary folder><file name>: where a silent run keeps its log. Empty
/// when there is no temporary folder.
std::string SilentLogPath(std::string_view file_name);

/// A message box that asks nobody. Each box becomes one line,
/// "[caption] text" with its line breaks made blanks; each line goes to the
/// sink (by default standard error, with a line feed) and is appended to the
/// log (CR LF, code page 932).
class TSilentUserInterface : public platform::UserInterface {
 public:
  /// No log is written when log_path is empty.
  explicit TSilentUserInterface(std::string log_path,
                                std::function<void(std::string_view)> sink = {})
      : log_path_(std::move(log_path)), sink_(std::move(sink)) {}
  int ShowMessage(platform::WindowHandle owner, std::string_view text,
                  std::string_view caption, unsigned flags) override;
  /// Writes one line of the program's own (a run's first and last).
  void Note(std::string_view line);

 private:
  std::string log_path_;
  std::function<void(std::string_view)> sink_;
};
