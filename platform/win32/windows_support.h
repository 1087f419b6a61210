// The one header of the project that includes <windows.h> and the COM and
// shell headers. Only the Win32 backend and its tests include it.
//
// It gives owners for the system's resources (handles, find handles, registry
// keys, COM interfaces, shell item lists) that release them in their
// destructors, and the conversions every backend file needs at its edge:
// error codes to Status, FILETIME to ticks, and texts between a code page
// and UTF-16.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace platform::win32 {

/// The code page of every text the programs show: Shift-JIS, whatever the
/// ANSI code page of the running system is.
inline constexpr UINT kShiftJis = 932;

/// Owns a kernel handle and closes it. Both null and INVALID_HANDLE_VALUE
/// mean "no handle", since CreateFileW and CreateMutexW report failure with
/// different ones.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~ScopedHandle() { Reset(); }

  bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  void Reset(HANDLE handle = nullptr) {
    if (IsValid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

/// Owns a FindFirstFileW search and ends it with FindClose.
class ScopedFindHandle {
 public:
  explicit ScopedFindHandle(HANDLE handle) : handle_(handle) {}
  ScopedFindHandle(const ScopedFindHandle&) = delete;
  ScopedFindHandle& operator=(const ScopedFindHandle&) = delete;
  ~ScopedFindHandle() {
    if (IsValid()) FindClose(handle_);
  }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

/// Owns an opened registry key and closes it with RegCloseKey.
class ScopedRegKey {
 public:
  ScopedRegKey() = default;
  explicit ScopedRegKey(HKEY key) : key_(key) {}
  ScopedRegKey(const ScopedRegKey&) = delete;
  ScopedRegKey& operator=(const ScopedRegKey&) = delete;
  ~ScopedRegKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY Get() const { return key_; }
  /// For the out-parameter of RegOpenKeyExW / RegCreateKeyExW.
  HKEY* Receive() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

/// Owns memory the system allocated for the caller to release with
/// LocalFree (CommandLineToArgvW's array, FormatMessage's buffer).
template <class T>
class ScopedLocalMemory {
 public:
  explicit ScopedLocalMemory(T* memory) : memory_(memory) {}
  ScopedLocalMemory(const ScopedLocalMemory&) = delete;
  ScopedLocalMemory& operator=(const ScopedLocalMemory&) = delete;
  ~ScopedLocalMemory() {
    if (memory_) LocalFree(memory_);
  }
  T* Get() const { return memory_; }
  explicit operator bool() const { return memory_ != nullptr; }

 private:
  T* memory_;
};

/// Holds one reference to a COM interface and releases it.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* Get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  /// For the out-parameter of CoCreateInstance / QueryInterface; the holder
  /// must be empty.
  void** ReceiveVoid() { return reinterpret_cast<void**>(&pointer_); }
  Interface** Receive() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

/// Owns a shell item list the shell allocated (the folder browser's
/// SHBrowseForFolderW result, for one) and frees it with CoTaskMemFree.
class ScopedItemList {
 public:
  explicit ScopedItemList(PIDLIST_ABSOLUTE items) : items_(items) {}
  ScopedItemList(const ScopedItemList&) = delete;
  ScopedItemList& operator=(const ScopedItemList&) = delete;
  ~ScopedItemList() { CoTaskMemFree(items_); }
  explicit operator bool() const { return items_ != nullptr; }
  PIDLIST_ABSOLUTE Get() const { return items_; }

 private:
  PIDLIST_ABSOLUTE items_;
};

/// A COM library initialisation of the calling thread, undone on destruction
/// when it succeeded (tests and helper threads; the programs go through
/// Shell::Initialize instead).
class ScopedCoInitialize {
 public:
  ScopedCoInitialize() : result_(CoInitialize(nullptr)) {}
  ScopedCoInitialize(const ScopedCoInitialize&) = delete;
  ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;
  ~ScopedCoInitialize() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

/// The Status a failed call's GetLastError stands for.
Status StatusFromError(DWORD error);

inline uint64_t TicksOf(const FILETIME& time) {
  return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}
inline FILETIME FileTimeOf(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

/// A code-page-932 text as UTF-16, exactly (MultiByteToWideChar with
/// MB_ERR_INVALID_CHARS): nullopt when a byte sequence is no character of
/// the code page, or the text holds a NUL. Every path and name the core
/// hands to the system goes through here, so the result never depends on the
/// system's ANSI code page.
std::optional<std::wstring> WideFromShiftJis(std::string_view text);
/// UTF-16 from the system as code page 932, exactly: converted with
/// WC_NO_BEST_FIT_CHARS and accepted only when it converts back to the same
/// UTF-16. nullopt for a text with a character the code page lacks (U+00A5
/// would otherwise come back as a backslash, U+2215 as a slash, and others
/// as '?').
std::optional<std::string> ShiftJisFromWide(std::wstring_view text);

/// A stand-in for a UTF-16 text with no exact code-page-932 form, for
/// messages only: each character that converts exactly stays, every other
/// one becomes '?'. Nothing may be named by it.
std::string ShiftJisStandIn(std::wstring_view text);

/// Text in code page `code_page` to UTF-16 (MultiByteToWideChar, no flags:
/// undecodable bytes become the code page's default character). For texts
/// that are shown, never for paths.
std::wstring ToWide(std::string_view text, UINT code_page);
/// UTF-16 to code page `code_page` (WideCharToMultiByte, no flags). For
/// texts that are shown, never for paths.
std::string FromWide(std::wstring_view text, UINT code_page);

/// The window of a WindowHandle and back. Both are the handle's bits.
inline HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }

}  // namespace platform::win32
