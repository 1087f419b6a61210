/*
 * Maps Win32 error codes to Status values and converts texts between code pages and UTF-16. The
 * strict Shift-JIS pair returns nullopt for any text that does not convert exactly.
 * ShiftJisFromWide checks its result by decoding it again with WideFromShiftJis, and
 * ShiftJisStandIn calls it one UTF-16 unit at a time. ToWide and FromWide pass no flags and return
 * an empty string whenever the size query fails.
 */
#include "platform/win32/windows_support.h"

#include <climits>

namespace platform::win32 {

Status StatusFromError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return Status::kOk;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Status::kNotFound;
    // Only a refusal that clearing the attributes can lift: a folder that
    // is not empty, a file in use or a write-protected disk stays as it is.
    case ERROR_ACCESS_DENIED:
      return Status::kAccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Status::kAlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Status::kDiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Status::kInUse;
    default:
      return Status::kFailed;
  }
}

std::optional<std::wstring> WideFromShiftJis(std::string_view text) {
  if (text.empty()) return std::wstring();
  // The API takes the length as an int, so a longer text is refused, and so is any text holding a
  // NUL.
  if (text.size() > INT_MAX || text.find('\0') != std::string_view::npos) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int count =
      MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // The first call only measures: with no output buffer it returns the UTF-16 length, and 0 when
  // MB_ERR_INVALID_CHARS meets an invalid sequence.
  if (count <= 0) return std::nullopt;
  std::wstring wide(count, L'\0');
  if (MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                          count) != count)
    return std::nullopt;
  return wide;
}

std::optional<std::string> ShiftJisFromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX || text.find(L'\0') != std::wstring_view::npos) return std::nullopt;
  const int size = static_cast<int>(text.size());
  BOOL defaulted = FALSE;
  const int count = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, text.data(), size,
                                        nullptr, 0, nullptr, &defaulted);
  // defaulted turns TRUE when a character had to become the default character; that counts as a
  // failed conversion.
  if (count <= 0 || defaulted) return std::nullopt;
  std::string narrow(count, '\0');
  if (WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(),
                          count, nullptr, &defaulted) != count ||
      defaulted)
    return std::nullopt;
  // The round trip catches what no-best-fit still maps to another character
  // (several UTF-16 forms share one code-page-932 form).
  std::optional<std::wstring> back = WideFromShiftJis(narrow);
  if (!back || *back != text) return std::nullopt;
  return narrow;
}

std::string ShiftJisStandIn(std::wstring_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i)
    shown += ShiftJisFromWide(text.substr(i, 1)).value_or("?");
  return shown;
}

std::wstring ToWide(std::string_view text, UINT code_page) {
  // An empty or oversized text gives an empty result, and so does a failed size query below,
  // through a count under 1.
  if (text.empty() || text.size() > INT_MAX) return {};
  int size = static_cast<int>(text.size());
  int count = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(count > 0 ? count : 0, L'\0');
  // The second call's result is not checked; the buffer already has the measured length.
  if (count > 0) MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), count);
  return wide;
}

std::string FromWide(std::wstring_view text, UINT code_page) {
  if (text.empty() || text.size() > INT_MAX) return {};
  int size = static_cast<int>(text.size());
  int count = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(count > 0 ? count : 0, '\0');
  if (count > 0)
    WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), count, nullptr, nullptr);
  return narrow;
}

}  // namespace platform::win32
