// Whether the texts of a program's windows fit their controls: for every
// visible static text and push button of a window, its text is measured as
// the control draws it (DrawTextW with the control's own format: one line,
// or word-wrapped for a multi-line static or a BS_MULTILINE button, with '&'
// taken as a mnemonic unless SS_NOPREFIX says otherwise) and compared with
// the control's client area. A control that reaches past its window's client
// area is reported too, since the window cuts it there.
//
// The windows belong to another process, whose font handles mean nothing
// here (GDI objects are private to a process). The font is made again in
// this process the way the system made it there: a dialog's from its
// template, by a hidden twin of the dialog created here from the program's
// own resource; a message box's from the system's message font.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/windows_support.h"

namespace wintest {

/// One control whose text does not fit, for a failure message.
struct Misfit {
  std::wstring window;  // the window's title
  int id = 0;
  std::wstring text;
  std::string problem;  // what was measured against what
};

/// "<window>: control <id> \"<text>\": <problem>" in UTF-8.
std::string Describe(const Misfit& misfit);
std::string Describe(const std::vector<Misfit>& misfits);

/// Hidden twins of a program's dialog templates, made in this process from
/// the program's resources; they own the fonts the dialog manager made.
class TemplateTwins {
 public:
  explicit TemplateTwins(const std::wstring& program);
  ~TemplateTwins();
  TemplateTwins(const TemplateTwins&) = delete;
  TemplateTwins& operator=(const TemplateTwins&) = delete;

  /// The twin of template `id`, made on first use; null when the program
  /// has no such template or it cannot be created.
  HWND Twin(int id);
  /// The font of the twin (WM_GETFONT); null for none.
  HFONT Font(int id);

 private:
  HMODULE module_ = nullptr;
  std::map<int, HWND> twins_;
};

/// The font message boxes use: the system's message font. Deleted with the
/// object.
class MessageFont {
 public:
  MessageFont();
  ~MessageFont();
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;
  HFONT Get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

/// Every visible static text and push button of `window` (a window of any
/// process) whose text does not fit, measured in `font`.
std::vector<Misfit> TextMisfits(HWND window, HFONT font);

/// Success when every text of `window` fits; else a failure that lists
/// each control that does not (Describe).
::testing::AssertionResult WholeTexts(HWND window, HFONT font);

/// Success when every control of `dialog` has the client size of the
/// control in the same place of `twin`: then both were laid out with the
/// same font, and the twin's font is the dialog's.
::testing::AssertionResult SameLayout(HWND dialog, HWND twin);

}  // namespace wintest
