/*
 * Lets a test drive the windows of another process. Text conversions, polling waits, command-line
 * quoting and Wine path mapping support Process, which starts a program with CreateProcessW and
 * owns its handle until it ends it. Window lookups enumerate top-level windows with EnumWindows
 * and filter each one through a WindowQuery. The message-box and dialog queries add IsMessageBox
 * as the extra test. Controls are read, pressed and scrolled through window messages, which the
 * system carries between processes. Every wait is a WaitUntil loop that tests its condition before
 * it checks the deadline.
 */
#include "platform/win32/tests/ui_driver.h"

#include <thread>
#include <utility>

namespace wintest::ui {

using platform::win32::ScopedHandle;

std::wstring Wide(std::string_view utf8) {
  return platform::win32::ToWide(utf8, CP_UTF8);
}

std::wstring Wide(std::u8string_view utf8) {
  // A u8 view holds the same UTF-8 bytes, typed as char8_t, so it is read again as chars without
  // copying.
  return Wide(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string Utf8(std::wstring_view wide) {
  return platform::win32::FromWide(wide, CP_UTF8);
}

// The text goes through UTF-16 because each conversion handles one narrow code page; a character
// that code page 932 lacks becomes its default character.
std::string Sjis(std::string_view utf8) {
  return platform::win32::FromWide(Wide(utf8), platform::win32::kShiftJis);
}

std::string Sjis(std::u8string_view utf8) {
  return platform::win32::FromWide(Wide(utf8), platform::win32::kShiftJis);
}

// The condition is tested before the deadline, so a zero limit still tests it once, and a
// condition that holds on the last pass counts even after the deadline.
bool WaitUntil(const std::function<bool()>& condition, milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(15));
  }
}

std::wstring QuoteArgument(std::wstring_view argument) {
  // An argument with no space, tab, newline, vertical tab or quote goes in as it is; an empty one
  // falls through and comes out as "".
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  // Backslashes are literal except in front of a quotation mark, where each
  // counts twice; so double those and the ones before the closing mark.
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Example: a\"b becomes "a\\\"b": the backslash before the quote doubles to two, and a third
    // escapes the quote.
    if (c == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring BuildPath(std::string_view path) {
  // Only a path that starts with '/' is a host path; anything else, an empty path included, is
  // converted as given.
  if (path.empty() || path[0] != '/') return Wide(path);
  using ToDos = WCHAR* (*)(const char*);
  // When kernel32 exports no wine_get_dos_file_name, to_dos stays null and the Z: form is built
  // instead.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto to_dos = kernel ? reinterpret_cast<ToDos>(reinterpret_cast<void*>(
                             GetProcAddress(kernel, "wine_get_dos_file_name")))
                       : nullptr;
  if (to_dos) {
    // The path is copied because a string_view need not end in NUL and the function takes a C
    // string.
    std::string copy(path);
    if (WCHAR* dos = to_dos(copy.c_str())) {
      std::wstring result = dos;
      HeapFree(GetProcessHeap(), 0, dos);
      return result;
    }
  }
  // Fallback example: /tmp/build/a.exe becomes Z:\tmp\build\a.exe.
  std::wstring result = L"Z:" + Wide(path);
  for (wchar_t& c : result)
    if (c == L'/') c = L'\\';
  return result;
}

// --- Process -------------------------------------------------------------

Process::Process(Process&& other) noexcept
    : process_(std::move(other.process_)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  // Terminate comes first, so the process this object held is ended before its handle is replaced
  // and closed.
  if (this != &other) {
    Terminate();
    process_ = std::move(other.process_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Process::~Process() { Terminate(); }

Process Process::Start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                       const std::wstring& directory) {
  // Example: the program C:\a b\p.exe with the argument x gives "C:\a b\p.exe" x.
  std::wstring command_line = QuoteArgument(program);
  for (const std::wstring& argument : arguments) command_line += L" " + QuoteArgument(argument);
  return StartCommandLine(command_line, directory);
}

Process Process::StartCommandLine(const std::wstring& command_line, const std::wstring& directory) {
  Process started;
  std::wstring buffer = command_line;  // CreateProcessW may write into it
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info))
    return started;
  // Only the process handle is kept; the thread handle is closed at once.
  CloseHandle(info.hThread);
  started.process_.Reset(info.hProcess);
  started.id_ = info.dwProcessId;
  return started;
}

bool Process::Running() const {
  // A zero timeout only samples the handle: WAIT_TIMEOUT means the process has not ended yet.
  return Started() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::WaitForExit(milliseconds limit) const {
  if (!Started()) return std::nullopt;
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
  return code;
}

void Process::Terminate() {
  if (!Running()) return;
  TerminateProcess(process_.Get(), 0xDEAD);
  // The wait lasts up to 10 s. The handle stays owned, so Started() remains true while Running()
  // turns false.
  WaitForSingleObject(process_.Get(), 10000);
}

// --- Windows -------------------------------------------------------------

std::wstring Text(HWND window) {
  // WM_GETTEXT is carried across processes by the system, and reads a
  // control's text where GetWindowTextW would not.
  int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return L"";
  // One more unit for the terminating NUL, which WM_GETTEXT counts in its buffer size.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int got = static_cast<int>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // The reply counts the copied characters without the NUL, so that count sets the size even when
  // the text shrank between the two messages.
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? Text(item) : L"";
}

std::wstring MessageText(HWND box) { return ItemText(box, 0xFFFF); }

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

namespace {

// Carries the query into the EnumWindows callback, and the matches back out, through its LPARAM.
struct Search {
  const WindowQuery* query;
  std::vector<HWND> found;
};

// The tests stop at the first that fails, so the query's also test sees only windows that passed
// every field.
bool Matches(HWND window, const WindowQuery& query) {
  if (query.visible_only && !IsWindowVisible(window)) return false;
  if (query.process_id) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != query.process_id) return false;
  }
  if (!query.class_name.empty() && ClassName(window) != query.class_name) return false;
  if (!query.title.empty()) {
    wchar_t title[1024] = {};
    GetWindowTextW(window, title, 1024);
    if (query.title != title) return false;
  }
  return !query.also || query.also(window);
}

BOOL CALLBACK Collect(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (Matches(window, *search->query)) search->found.push_back(window);
  // Always TRUE, so the enumeration visits every top-level window.
  return TRUE;
}

}  // namespace

std::vector<HWND> FindWindows(const WindowQuery& query) {
  Search search{&query, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindWindowOf(const WindowQuery& query) {
  std::vector<HWND> found = FindWindows(query);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForWindow(const WindowQuery& query, milliseconds limit) {
  HWND window = nullptr;
  // The lambda stores each lookup in window, so the result is the last lookup: null at a timeout.
  WaitUntil([&] { return (window = FindWindowOf(query)) != nullptr; }, limit);
  return window;
}

bool WaitForWindowGone(HWND window, milliseconds limit) {
  // A hidden window counts as gone as well, whatever visible_only the query had.
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, limit);
}

bool WaitForIdle(HWND window, milliseconds limit) {
  DWORD_PTR ignored = 0;
  // Returns nonzero only once the window's thread has handled WM_NULL within the limit; a window
  // destroyed meanwhile makes the send fail, and IsWindow then turns the result true.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(limit.count()), &ignored) != 0 ||
         !IsWindow(window);
}

namespace {

BOOL CALLBACK AllButtonsAndStatics(HWND child, LPARAM data) {
  std::wstring name = ClassName(child);
  // The class is compared ignoring case. The first control of another class sets the flag false,
  // and returning FALSE stops the enumeration.
  if (_wcsicmp(name.c_str(), L"Button") != 0 && _wcsicmp(name.c_str(), L"Static") != 0) {
    *reinterpret_cast<bool*>(data) = false;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool IsMessageBox(HWND window) {
  // A dialog's unnamed statics have the id 0xFFFF too (-1 in its template),
  // so what tells a box apart is that it holds nothing but buttons, its icon
  // and its text.
  if (ClassName(window) != L"#32770" || !GetDlgItem(window, 0xFFFF)) return false;
  bool only = true;
  // EnumChildWindows visits nested children too, so a control of another class at any depth rules
  // the window out.
  EnumChildWindows(window, AllButtonsAndStatics, reinterpret_cast<LPARAM>(&only));
  return only;
}

namespace {

/// The dialog-class windows of a process with this caption (any if empty).
WindowQuery DialogClassOf(DWORD process_id, std::wstring caption) {
  WindowQuery query;
  query.process_id = process_id;
  query.title = std::move(caption);
  query.class_name = L"#32770";
  return query;
}

}  // namespace

WindowQuery MessageBoxOf(DWORD process_id, std::wstring caption) {
  WindowQuery query = DialogClassOf(process_id, std::move(caption));
  query.also = IsMessageBox;
  return query;
}

WindowQuery DialogOf(DWORD process_id, std::wstring caption) {
  WindowQuery query = DialogClassOf(process_id, std::move(caption));
  // The same query with the test reversed, so a message box with the same caption is never
  // returned.
  query.also = [](HWND window) { return !IsMessageBox(window); };
  return query;
}

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  auto* controls = reinterpret_cast<std::vector<Control>*>(data);
  Control control;
  control.window = window;
  control.id = GetDlgCtrlID(window);
  control.class_name = ClassName(window);
  control.text = Text(window);
  control.style = GetWindowLongW(window, GWL_STYLE);
  // Taken from the style bit: the control's own WS_VISIBLE, even while its dialog is hidden,
  // unlike IsWindowVisible.
  control.visible = (control.style & WS_VISIBLE) != 0;
  control.enabled = IsWindowEnabled(window) != FALSE;
  controls->push_back(std::move(control));
  return TRUE;
}

}  // namespace

std::vector<Control> Controls(HWND dialog) {
  std::vector<Control> controls;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&controls));
  return controls;
}

bool ItemEnabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowEnabled(item);
}

bool Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
  // Posted, not sent: true only means the message was queued, not that the dialog handled it.
  return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(button)) != FALSE;
}

void SendCommand(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

bool SetItemText(HWND dialog, int id, std::wstring_view text) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return false;
  std::wstring copy(text);
  // Sent, not posted, because the text lives in this stack frame; the call returns only after the
  // control has taken it.
  return SendMessageW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != FALSE;
}

void Close(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::vector<std::wstring> ListBoxItems(HWND list_box) {
  std::vector<std::wstring> items;
  // LB_ERR is negative, so a failed count gives no items, and a negative item length below stops
  // the list at the items read so far.
  LRESULT count = SendMessageW(list_box, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageW(list_box, LB_GETTEXTLEN, i, 0);
    if (length < 0) break;
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(list_box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(got > 0 ? got : 0));
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<ScrollState> VerticalScroll(HWND window) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(window, SB_VERT, &info)) return std::nullopt;
  return ScrollState{info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos};
}

// The action goes in the low word; the high word, a thumb position, is 0 here.
void Scroll(HWND window, int action) { SendMessageW(window, WM_VSCROLL, MAKEWPARAM(action, 0), 0); }

bool ScrollToEnd(HWND window, int max_pages) {
  // The first visible line is asked by message, which works across
  // processes; the scroll-bar state of another process's window may not be
  // readable. The end is where a page down no longer moves the text.
  LRESULT line = SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0);
  for (int i = 0; i < max_pages; ++i) {
    Scroll(window, SB_PAGEDOWN);
    LRESULT now = SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (now == line) return true;
    line = now;
  }
  return false;
}

}  // namespace wintest::ui
