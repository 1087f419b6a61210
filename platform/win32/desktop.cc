/*
 * Win32 form of the desktop: a named block of shared memory kept alive by an owned handle,
 * top-level windows enumerated through a callback, class names and titles read as wide text and
 * converted to kShiftJis, and messages sent with a timeout.
 */
#include "platform/win32/desktop.h"

#include <cstring>

#include "platform/win32/windows_support.h"

namespace platform::win32 {
namespace {

// Holds only the mapping's handle; the named block stays open while it does.
class MappedBlock : public SharedBlock {
 public:
  explicit MappedBlock(ScopedHandle mapping) : mapping_(std::move(mapping)) {}

 private:
  ScopedHandle mapping_;
};

/// The window texts are read into buffers of 1,024 characters.
constexpr int kTextBuffer = 1024;

// data carries the address of the visit function; it stays valid because EnumWindows returns only
// after the last call. TRUE continues the enumeration.
BOOL CALLBACK VisitWindow(HWND window, LPARAM data) {
  (*reinterpret_cast<const std::function<void(WindowHandle)>*>(data))(FromHwnd(window));
  return TRUE;
}

}  // namespace

std::unique_ptr<SharedBlock> Win32Desktop::PublishBlock(std::string_view name,
                                                        std::string_view bytes,
                                                        uint32_t size) {
  if (size < bytes.size()) return nullptr;
  std::optional<std::wstring> wide_name = WideFromShiftJis(name);
  if (!wide_name) return nullptr;
  ScopedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          size, wide_name->c_str()));
  if (!mapping.IsValid()) return nullptr;
  // A length of 0 maps the whole block.
  void* view = MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0);
  if (!view) return nullptr;
  if (!bytes.empty()) std::memcpy(view, bytes.data(), bytes.size());
  // The view is dropped at once; the bytes stay in the mapping.
  UnmapViewOfFile(view);
  return std::make_unique<MappedBlock>(std::move(mapping));
}

void Win32Desktop::EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) {
  EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

std::optional<std::string> Win32Desktop::WindowClassName(WindowHandle window) {
  wchar_t buffer[kTextBuffer];
  int length = GetClassNameW(ToHwnd(window), buffer, kTextBuffer);
  // GetClassNameW returns 0 on failure.
  if (length <= 0) return std::nullopt;
  std::string text = FromWide(std::wstring_view(buffer, length), kShiftJis);
  // After conversion a character may take two bytes, so 1,023 characters can give 2,046 bytes;
  // they are cut to 1,023.
  if (text.size() > kTextBuffer - 1) text.resize(kTextBuffer - 1);
  return text;
}

std::optional<std::string> Win32Desktop::WindowTitle(WindowHandle window) {
  wchar_t buffer[kTextBuffer];
  // Cleared first so that an earlier error does not make an empty title look like a failure.
  SetLastError(ERROR_SUCCESS);
  int length = GetWindowTextW(ToHwnd(window), buffer, kTextBuffer);
  // An empty title is a title; a failure sets an error.
  if (length <= 0 && GetLastError() != ERROR_SUCCESS) return std::nullopt;
  std::string text = FromWide(std::wstring_view(buffer, length > 0 ? length : 0), kShiftJis);
  if (text.size() > kTextBuffer - 1) text.resize(kTextBuffer - 1);
  return text;
}

std::optional<intptr_t> Win32Desktop::SendToWindow(WindowHandle window, uint32_t message) {
  DWORD_PTR result = 0;
  // Fails on error or timeout; the result is used only on success.
  if (!SendMessageTimeoutW(ToHwnd(window), message, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                           kAnswerTimeoutMs, &result))
    return std::nullopt;
  return static_cast<intptr_t>(result);
}

}  // namespace platform::win32
