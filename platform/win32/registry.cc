/*
 * Opens registry keys and reads values through the wide calls. Subkey and value names are
 * converted exactly from code page 932, and string data comes back as exact code-page-932 text.
 * OpenKey pairs the opened handle with this registry in a RegKey. CloseKey and QueryValue take the
 * handle back as a RegHandle, where kNoKey stands for no key.
 */
#include "platform/win32/registry.h"

#include <cstring>

#include "platform/win32/windows_support.h"

namespace platform::win32 {
namespace {

// A RegHandle carries the HKEY bits unchanged; OpenKey casts the opened HKEY the other way.
HKEY ToHkey(RegHandle key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

RegKey Win32Registry::OpenKey(RegHandle root, std::string_view subkey, uint32_t access) {
  std::optional<std::wstring> wide = WideFromShiftJis(subkey);
  HKEY opened = nullptr;
  // A subkey with no exact UTF-16 form is treated like a key that cannot be opened: an empty
  // RegKey comes back and no call is made.
  if (!wide || RegOpenKeyExW(ToHkey(root), wide->c_str(), 0, access, &opened) != ERROR_SUCCESS)
    return RegKey();
  return RegKey(*this, reinterpret_cast<RegHandle>(opened));
}

void Win32Registry::CloseKey(RegHandle key) {
  if (key != kNoKey) RegCloseKey(ToHkey(key));
}

std::optional<std::string> Win32Registry::QueryValue(RegHandle key, std::string_view name,
                                                     uint32_t* type) {
  if (key == kNoKey) return std::nullopt;
  std::optional<std::wstring> value_name = WideFromShiftJis(name);
  if (!value_name) return std::nullopt;
  DWORD value_type = 0, size = 0;
  // With a null buffer the call only reports the size in bytes.
  if (RegQueryValueExW(ToHkey(key), value_name->c_str(), nullptr, &value_type, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::string data;
  LONG result;
  // On ERROR_MORE_DATA the call puts the larger size it needs into size, so the loop grows the
  // buffer and reads again.
  do {
    data.resize(size);
    result = RegQueryValueExW(ToHkey(key), value_name->c_str(), nullptr, &value_type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  } while (result == ERROR_MORE_DATA);
  if (result != ERROR_SUCCESS) return std::nullopt;
  // size now holds the bytes actually written, which can be fewer than were reserved.
  data.resize(size);
  if (type) *type = value_type;
  if (value_type != REG_SZ && value_type != REG_EXPAND_SZ && value_type != REG_MULTI_SZ)
    return data;
  // A string's UTF-16 as code page 932, exactly, its NULs kept as they are
  // stored. One that has no such form is as good as missing: a folder it
  // names could not be reached by its code-page-932 name.
  std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), data.data(), wide.size() * sizeof(wchar_t));
  std::string text;
  // Each NUL ends a piece. For L"a\0b\0" the pieces are "a" and "b", each followed by a NUL, then
  // an empty last piece at start 4. The result is "a\0b\0".
  for (size_t start = 0; start <= wide.size();) {
    size_t end = wide.find(L'\0', start);
    if (end == std::wstring::npos) end = wide.size();
    std::optional<std::string> part =
        ShiftJisFromWide(std::wstring_view(wide).substr(start, end - start));
    if (!part) return std::nullopt;
    text += *part;
    if (end < wide.size()) text += '\0';
    start = end + 1;
  }
  return text;
}

}  // namespace platform::win32
