// Message boxes of the POSIX backend: written to standard error, answered on
// the terminal or by a preset answer.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform::posix {

/// Reads one line from `in`, without its line end (a line feed, or a carriage
/// return and a line feed), bytes as they come. The end of input, or a read
/// cut short by a signal, ends the line; nullopt when it came before any byte.
/// Neither is remembered: the next call reads again (more input, a further
/// answer on the terminal).
std::optional<std::string> ReadLine(FILE* in);

/// Sets the button a message box takes when nobody can be asked (standard
/// input or standard error is not a terminal), for the rest of the process:
/// kIdYes or kIdNo for questions, for instance. An answer the box has no
/// button for, and 0 (the default), take the box's first button: IDOK for
/// MB_OK, IDYES for MB_YESNO.
void SetUnattendedAnswer(int id);

/// Shows each box on `out` in UTF-8, its caption and then its text. On a
/// terminal (isatty on `in` and `out`) a box with more than one button asks
/// which one, reading the answer from `in`; otherwise the unattended answer
/// applies at once.
class ConsoleUserInterface : public UserInterface {
 public:
  /// `interactive` overrides the terminal test (for tests).
  explicit ConsoleUserInterface(FILE* in = stdin, FILE* out = stderr,
                                std::optional<bool> interactive = std::nullopt);

  int ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                  unsigned flags) override;

 private:
  bool Interactive() const;
  /// Asks until an answer names a button of the box; nullopt at the end of input.
  std::optional<int> Ask(unsigned buttons);

  FILE* in_;
  FILE* out_;
  std::optional<bool> interactive_;
  /// Input ended while a question waited: later questions take the
  /// unattended answer instead of waiting again.
  bool input_ended_ = false;
};

}  // namespace platform::posix
