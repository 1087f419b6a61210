// The native installer's front end: the installer's windows on a terminal.
// Dialogs are questions on `out`, answered by lines read from `in`; the
// progress window is a bar on `out` drawn only when `out` is a terminal; the
// quit message is an interrupt (Ctrl-C, SIGINT) met between two entries.
// Texts are shown in UTF-8.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "installer/frontend.h"

namespace installer::console {

class TConsoleFrontEnd : public TFrontEnd {
 public:
  /// `terminal` overrides the terminal test of `out` (tests).
  explicit TConsoleFrontEnd(FILE* in = stdin, FILE* out = stderr,
                            std::optional<bool> terminal = std::nullopt);

  void CreateMainWindow() override;
  void DestroyMainWindow() override;
  int RunDialog(const TDialogEntry& entry, TInstallerContext& context) override;
  void OpenProgress(std::string_view caption) override;
  void SetProgressRange(uint16_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  TPumpResult PumpMessages() override;
  void CloseProgress() override;
  void Pause(uint32_t milliseconds) override;
  /// Prints the file on `out` and, on a terminal, waits for Enter.
  void ShowTextFile(std::string_view path) override;
  /// Prints the line on `out`.
  void Note(std::string_view text) override;

  /// Installs the SIGINT handler that posts the quit message.
  static void CatchInterrupts();

  /// Writes a code-page-932 text in UTF-8.
  void Print(std::string_view text);
  /// Reads one line (without its end) in code page 932; nullopt at the end
  /// of input or on an interrupt.
  std::optional<std::string> ReadLine();
  FILE* In() const { return in_; }
  FILE* Out() const { return out_; }

 private:
  bool Terminal() const;
  void DrawBar();

  FILE* in_;
  FILE* out_;
  std::optional<bool> terminal_;
  bool quit_posted_ = false;
  bool progress_open_ = false;
  uint32_t maximum_ = 0;
  int32_t position_ = 0;
  int drawn_ = -1;  // the bar's last drawn width, -1 before the first
};

}  // namespace installer::console
