// host_standin.exe: a stand-in for the OrvelaDesk host application in the
// Windows-side tests. It opens one top-level window of the host's class and
// title and answers the three notification messages the way the host does:
// on each it opens the notification block by name, reads the character's
// "<vendor>|<type>" text, appends "<message> <text>" (UTF-8) to a log file,
// and answers 1032 ("is it running?") with a value the test chose.
//
//   host_standin.exe --log FILE [--answer N] [--answer-file FILE]
//                    [--title TEXT] [--class NAME]
//
// --answer-file is read on every 1032, so a test can change the answer while
// the stand-in runs; without it --answer (default 0) is used. A missing or
// empty block is logged as "<message> <no block>". WM_CLOSE ends it (exit 0).
#include <cstdlib>
#include <string>

#include "platform/win32/windows_support.h"

namespace {

constexpr UINT kInstalled = 1031, kRunning = 1032, kUninstalled = 1033;
constexpr wchar_t kBlockName[] = L"Orveladesk Installer Mapping Object";

std::wstring log_path;
std::wstring answer_path;
LRESULT fixed_answer = 0;

std::string ToUtf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

/// The block's zero-terminated Shift-JIS text as UTF-8, or "<no block>".
std::string ReadBlock() {
  HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, kBlockName);
  if (!block) return "<no block>";
  std::string text = "<no block>";
  if (const char* view = static_cast<const char*>(MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0))) {
    MEMORY_BASIC_INFORMATION region = {};
    size_t limit = VirtualQuery(view, &region, sizeof region) ? region.RegionSize : 0;
    size_t length = 0;
    while (length < limit && view[length] != '\0') ++length;
    int n = MultiByteToWideChar(932, 0, view, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(932, 0, view, static_cast<int>(length), wide.data(), n);
    text = ToUtf8(wide);
    UnmapViewOfFile(view);
  }
  CloseHandle(block);
  return text;
}

void AppendLog(const std::string& line) {
  HANDLE file = CreateFileW(log_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

LRESULT Answer() {
  if (answer_path.empty()) return fixed_answer;
  HANDLE file = CreateFileW(answer_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fixed_answer;
  char text[32] = {};
  DWORD got = 0;
  ReadFile(file, text, sizeof text - 1, &got, nullptr);
  CloseHandle(file);
  return std::strtol(text, nullptr, 10);
}

LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kInstalled:
    case kRunning:
    case kUninstalled: {
      AppendLog(std::to_string(message) + " " + ReadBlock() + "\n");
      return message == kRunning ? Answer() : 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::wstring title = L"\u30aa\u30eb\u30d9\u30e9\u30c7\u30b9\u30af";  // オルベラデスク
  std::wstring class_name = L"TfmActWin";
  int argc = 0;
  const platform::win32::ScopedLocalMemory<LPWSTR> argv(
      CommandLineToArgvW(GetCommandLineW(), &argc));
  for (int i = 1; argv && i + 1 < argc; i += 2) {
    std::wstring option = argv.Get()[i], value = argv.Get()[i + 1];
    if (option == L"--log") log_path = value;
    else if (option == L"--answer") fixed_answer = _wtoi(value.c_str());
    else if (option == L"--answer-file") answer_path = value;
    else if (option == L"--title") title = value;
    else if (option == L"--class") class_name = value;
  }
  if (log_path.empty()) return 2;

  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = HostWndProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name.c_str();
  if (!RegisterClassW(&window_class)) return 3;
  // Hidden: the protocol reaches every top-level window, shown or not, and
  // a hidden one stays out of the screenshots.
  HWND window = CreateWindowExW(0, class_name.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                                200, 100, nullptr, nullptr, instance, nullptr);
  if (!window) return 4;

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
