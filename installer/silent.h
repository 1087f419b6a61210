// The silent run's message sink: every message box becomes a line on
// standard error and in the log file, answered at once with its first button
// (OK, Yes).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace installer {

/// The log of silent runs: <temporary folder>OrvelaInstall.log. Each run
/// appends its lines (CR LF, code page 932).
std::string SilentLogPath();

/// A message box that asks nobody.
class TSilentUserInterface : public platform::UserInterface {
 public:
  /// Lines are appended to the file at log_path (none when empty).
  explicit TSilentUserInterface(std::string log_path) : log_path_(std::move(log_path)) {}
  int ShowMessage(platform::WindowHandle owner, std::string_view text,
                  std::string_view caption, unsigned flags) override;
  /// Writes one line to standard error and the log.
  void Note(std::string_view line);

 private:
  std::string log_path_;
};

}  // namespace installer
