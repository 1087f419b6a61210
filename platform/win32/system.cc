#include "platform/win32/system.h"

#include <climits>

#include "platform/win32/windows_support.h"

namespace platform::win32 {
namespace {

class Win32Mutex : public NamedMutex {
 public:
  explicit Win32Mutex(ScopedHandle handle) : handle_(std::move(handle)) {}

 private:
  ScopedHandle handle_;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/// A SYSTEMTIME field: the int must fit a WORD, or a value such as 65537
/// would come out as a valid 1.
bool ToWord(int value, WORD* field) {
  if (value < 0 || value > 0xFFFF) return false;
  *field = static_cast<WORD>(value);
  return true;
}

/// The longest path the wide calls take (the "\\?\" form's limit).
constexpr DWORD kLongestPath = 32767;

/// A text from a call that fills a buffer of `size` characters and returns
/// the length written, or the size needed when the buffer is too small (the
/// GetTempPathW convention), in code page 932; empty when the call fails,
/// gives nothing, or gives a text with no exact code-page-932 form.
template <typename Fill>
std::string SystemText(Fill fill) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length > kLongestPath) return "";
    if (length < buffer.size()) {
      buffer.resize(length);
      return ShiftJisFromWide(buffer).value_or("");
    }
    buffer.resize(length + 1);
  }
}

}  // namespace

std::string Win32System::TempPath() {
  return SystemText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::string Win32System::ProgramPath() {
  // GetModuleFileNameW cuts the path to the buffer and returns the buffer's
  // size when it does; a larger buffer is tried then.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) {
      buffer.resize(length);
      return ShiftJisFromWide(buffer).value_or("");
    }
    if (buffer.size() > kLongestPath) return "";
    buffer.resize(buffer.size() * 2);
  }
}

uint32_t Win32System::TickCount() { return GetTickCount(); }

std::optional<FileTime> Win32System::LocalToUtc(const SystemTime& local) {
  SYSTEMTIME fields{};
  if (!ToWord(local.year, &fields.wYear) || !ToWord(local.month, &fields.wMonth) ||
      !ToWord(local.day, &fields.wDay) || !ToWord(local.hour, &fields.wHour) ||
      !ToWord(local.minute, &fields.wMinute) || !ToWord(local.second, &fields.wSecond) ||
      !ToWord(local.milliseconds, &fields.wMilliseconds))
    return std::nullopt;
  // Windows refuses a day past the end of its month; Wine 8 carries it into
  // the next month. Refused here, so both agree.
  if (fields.wMonth >= 1 && fields.wMonth <= 12 &&
      fields.wDay > DaysInMonth(fields.wYear, fields.wMonth))
    return std::nullopt;
  FILETIME local_time, utc;
  if (!SystemTimeToFileTime(&fields, &local_time) || !LocalFileTimeToFileTime(&local_time, &utc))
    return std::nullopt;
  return FileTime{TicksOf(utc)};
}

std::unique_ptr<NamedMutex> Win32System::CreateNamedMutex(std::string_view name,
                                                          bool* already_existed) {
  std::optional<std::wstring> wide = WideFromShiftJis(name);
  if (!wide) return nullptr;
  ScopedHandle handle(CreateMutexW(nullptr, FALSE, wide->c_str()));
  // Read at once: GetLastError is overwritten by the next call.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!handle.IsValid()) return nullptr;
  if (already_existed) *already_existed = existed;
  return std::make_unique<Win32Mutex>(std::move(handle));
}

int Win32System::RunProcess(std::string_view command_line, int show_cmd, bool wait) {
  // CreateProcessW may write into the command line, so it gets a copy.
  std::optional<std::wstring> command = WideFromShiftJis(command_line);
  if (!command || command->empty()) return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_cmd);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  ScopedHandle process_handle(process.hProcess);
  ScopedHandle thread_handle(process.hThread);
  if (!wait) return 0;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process.hProcess, &exit_code)) return -1;
  return static_cast<int>(exit_code);
}

bool Win32System::TextEqual(std::string_view a, std::string_view b) {
  // What CompareStringA does on a system whose ANSI code page is 932: both
  // texts as UTF-16, compared by the user's locale.
  const std::wstring wide_a = ToWide(a, kShiftJis), wide_b = ToWide(b, kShiftJis);
  if (wide_a.size() > INT_MAX || wide_b.size() > INT_MAX) return false;
  if (wide_a.empty() || wide_b.empty()) return wide_a.empty() && wide_b.empty();
  return CompareStringW(LOCALE_USER_DEFAULT, 0, wide_a.data(), static_cast<int>(wide_a.size()),
                        wide_b.data(), static_cast<int>(wide_b.size())) == CSTR_EQUAL;
}

std::string Win32System::LowerAnsi(std::string_view text) {
  // What CharLowerBuffA does on a system whose ANSI code page is 932, one
  // character at a time so the length never changes: a character is
  // lowered through UTF-16 when its lower case has a code of the same
  // length; any other byte stays as it is.
  std::string lower(text);
  for (size_t i = 0; i < lower.size();) {
    const auto byte = static_cast<unsigned char>(lower[i]);
    if (byte < 0x80) {
      if (byte >= 'A' && byte <= 'Z') lower[i] = static_cast<char>(byte + ('a' - 'A'));
      ++i;
      continue;
    }
    const size_t width =
        IsDBCSLeadByteEx(kShiftJis, byte) && i + 1 < lower.size() ? 2 : 1;
    if (std::optional<std::wstring> wide = WideFromShiftJis(lower.substr(i, width))) {
      CharLowerBuffW(wide->data(), static_cast<DWORD>(wide->size()));
      std::optional<std::string> back = ShiftJisFromWide(*wide);
      if (back && back->size() == width) lower.replace(i, width, *back);
    }
    i += width;
  }
  return lower;
}

std::u16string Win32System::AnsiToWide(std::string_view text) {
  std::wstring wide = ToWide(text, kShiftJis);
  return std::u16string(wide.begin(), wide.end());
}

std::string Win32System::WideToAnsi(std::u16string_view text) {
  return FromWide(std::wstring(text.begin(), text.end()), kShiftJis);
}

std::string Win32System::WindowsDirectory() {
  return SystemText([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetWindowsDirectoryW(buffer, size));
  });
}

void Win32System::WriteStandardError(std::string_view text) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD chunk = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

}  // namespace platform::win32
