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

}  // namespace

std::string Win32System::TempPath() {
  char path[260];
  DWORD length = GetTempPathA(sizeof path, path);
  if (length == 0 || length >= sizeof path) return "";
  return std::string(path, length);
}

std::string Win32System::ProgramPath() {
  char path[261];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length >= sizeof path) length = 0;
  return std::string(path, length);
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
  ScopedHandle handle(CreateMutexA(nullptr, FALSE, CString(name).c_str()));
  // Read at once: GetLastError is overwritten by the next call.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!handle.IsValid()) return nullptr;
  if (already_existed) *already_existed = existed;
  return std::make_unique<Win32Mutex>(std::move(handle));
}

int Win32System::RunProcess(std::string_view command_line, int show_cmd, bool wait) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_cmd);
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into the command line, so it gets a copy.
  std::string command(command_line);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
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
  if (a.size() > INT_MAX || b.size() > INT_MAX) return false;
  // CompareStringA takes the lengths, so neither text needs a NUL.
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string Win32System::LowerAnsi(std::string_view text) {
  std::string lower(text);
  if (!lower.empty())
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

std::u16string Win32System::AnsiToWide(std::string_view text) {
  std::wstring wide = ToWide(text, CP_ACP);
  return std::u16string(wide.begin(), wide.end());
}

std::string Win32System::WideToAnsi(std::u16string_view text) {
  return FromWide(std::wstring(text.begin(), text.end()), CP_ACP);
}

std::string Win32System::WindowsDirectory() {
  char path[260];
  UINT length = GetWindowsDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return "";
  return std::string(path, length);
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
