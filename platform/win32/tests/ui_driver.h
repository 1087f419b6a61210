// Drives the windows of another program the way a person would, for the
// end-to-end tests of the Windows programs: start the program, wait for its
// windows, read what they show, press buttons, type into fields, scroll,
// close windows and collect the exit code.
//
// Every wait polls a condition until a deadline; nothing sleeps a fixed time.
// Texts are compared as UTF-16 (write them as u8"..." literals and convert
// with Wide). A button is pressed by posting its click to the dialog, so a
// press that opens a modal box never blocks the test.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/windows_support.h"

namespace wintest::ui {

using std::chrono::milliseconds;

/// The default bound of every wait: long enough for a slow Wine start, and
/// for 32-bit Wine emulated by qemu-i386 on a busy machine, where an install
/// of some thousand files takes longer than 20 seconds. Only a failing wait
/// lasts that long.
inline constexpr milliseconds kWait{60000};

/// A UTF-8 text (a u8"" literal or a std::string of UTF-8) as UTF-16.
std::wstring Wide(std::string_view utf8);
std::wstring Wide(std::u8string_view utf8);
/// UTF-16 to UTF-8, for failure messages.
std::string Utf8(std::wstring_view wide);
/// A UTF-8 text as the core takes it: Shift-JIS bytes (code page 932).
std::string Sjis(std::string_view utf8);
std::string Sjis(std::u8string_view utf8);

/// Polls `condition` every few milliseconds until it holds or `limit` has
/// passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, milliseconds limit = kWait);

/// One argument quoted for a Windows command line (the rules
/// CommandLineToArgvW reads back).
std::wstring QuoteArgument(std::wstring_view argument);

/// The Windows path of a file of the build tree, whose path the build knows
/// in its host's form (a Linux path when the build runs on Linux and the
/// tests under Wine): Wine's own conversion when it is there, else the Z:
/// drive, which a Wine prefix maps to the root. A Windows path is kept.
std::wstring BuildPath(std::string_view path);

/// A program started by the test. The destructor ends it (TerminateProcess)
/// if it still runs, so a failed test leaves nothing behind; it ends only
/// this process, never anything else.
class Process {
 public:
  Process() = default;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  /// Starts `program` with the arguments, each quoted as needed. `directory`
  /// empty = the test's own current folder. Check Started().
  static Process Start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                       const std::wstring& directory = L"");
  /// Starts a complete command line as given (first token = the program).
  static Process StartCommandLine(const std::wstring& command_line,
                                  const std::wstring& directory = L"");

  bool Started() const { return process_.IsValid(); }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }
  /// Whether the process still runs.
  bool Running() const;
  /// Waits for the end; the exit code, or nullopt when it still runs at the
  /// deadline.
  std::optional<DWORD> WaitForExit(milliseconds limit = kWait) const;
  /// Ends the process if it still runs and waits for it to be gone.
  void Terminate();

 private:
  platform::win32::ScopedHandle process_;
  DWORD id_ = 0;
};

/// What identifies a top-level window. Empty fields match anything.
struct WindowQuery {
  DWORD process_id = 0;     // 0 = any process
  std::wstring title;       // exact
  std::wstring class_name;  // exact; L"#32770" for dialogs and message boxes
  bool visible_only = true;
  /// Further test, e.g. "owns a control with id 0xFFFF".
  std::function<bool(HWND)> also;
};

/// Every top-level window that matches, in the system's Z order.
std::vector<HWND> FindWindows(const WindowQuery& query);
/// The first match, or null.
HWND FindWindowOf(const WindowQuery& query);
/// Polls for a match until the deadline; null when none came.
HWND WaitForWindow(const WindowQuery& query, milliseconds limit = kWait);
/// Polls until `window` no longer exists (or is hidden, with visible_only).
bool WaitForWindowGone(HWND window, milliseconds limit = kWait);
/// Waits until the thread of `window` reads its messages again: whatever
/// work it was doing when asked (say, after a message box closed) is done.
/// False when it did not within the limit; true at once for a window that
/// is gone.
bool WaitForIdle(HWND window, milliseconds limit = kWait);

/// A message box: a #32770 window holding the static text 0xFFFF and no
/// control but buttons and statics.
bool IsMessageBox(HWND window);
/// A query for a process's message box (optionally with this caption).
WindowQuery MessageBoxOf(DWORD process_id, std::wstring caption = L"");
/// A query for a process's dialog (not a message box) with this caption.
WindowQuery DialogOf(DWORD process_id, std::wstring caption);

/// A window's own text (caption, or a control's text).
std::wstring Text(HWND window);
/// A dialog control's text; empty when the control does not exist.
std::wstring ItemText(HWND dialog, int id);
/// The text of a message box.
std::wstring MessageText(HWND box);
/// The class name of a window.
std::wstring ClassName(HWND window);

/// One child control of a dialog, in the order the system lists them (the
/// template's order).
struct Control {
  HWND window = nullptr;
  int id = 0;
  std::wstring class_name;
  std::wstring text;
  LONG style = 0;
  bool visible = false;
  bool enabled = false;
};
std::vector<Control> Controls(HWND dialog);

/// Whether a dialog control exists and is enabled.
bool ItemEnabled(HWND dialog, int id);

/// Presses a push button as a click would: refused (false) when the button
/// is missing, hidden or disabled. The dialog gets WM_COMMAND(id, BN_CLICKED)
/// posted, so the call returns at once.
bool Press(HWND dialog, int id);
/// Posts WM_COMMAND with the id and no control, as Enter or Escape do.
void SendCommand(HWND dialog, int id);
/// Replaces an edit control's text (WM_SETTEXT), as typing over it would.
bool SetItemText(HWND dialog, int id, std::wstring_view text);
/// Asks for the window to close (WM_SYSCOMMAND SC_CLOSE, posted), as the
/// caption's close button does.
void Close(HWND window);

/// The items of a list box (LB_GETCOUNT / LB_GETTEXT).
std::vector<std::wstring> ListBoxItems(HWND list_box);

/// The vertical scroll state of a window (GetScrollInfo, SB_VERT).
struct ScrollState {
  int min = 0, max = 0, page = 0, pos = 0;
  /// The last page is shown.
  bool AtEnd() const { return pos + page - 1 >= max; }
};
std::optional<ScrollState> VerticalScroll(HWND window);
/// Scrolls a window by one scroll-bar action (WM_VSCROLL with SB_LINEDOWN,
/// SB_PAGEDOWN, SB_BOTTOM, ...), as a click on the scroll bar does.
void Scroll(HWND window, int action);
/// Pages an edit control down until its last page shows; false when it does
/// not get there within the bound.
bool ScrollToEnd(HWND window, int max_pages = 1000);

}  // namespace wintest::ui
