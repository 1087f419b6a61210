#include "platform/win32/registry.h"

#include "platform/win32/windows_support.h"

namespace platform::win32 {
namespace {

HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

RegKey Win32Registry::OpenKey(RegKey root, std::string_view subkey, uint32_t access) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(ToHkey(root), CString(subkey).c_str(), 0, access, &opened) != ERROR_SUCCESS)
    return kNoKey;
  return reinterpret_cast<RegKey>(opened);
}

void Win32Registry::CloseKey(RegKey key) {
  if (key != kNoKey) RegCloseKey(ToHkey(key));
}

std::optional<std::string> Win32Registry::QueryValue(RegKey key, std::string_view name,
                                                     uint32_t* type) {
  if (key == kNoKey) return std::nullopt;
  std::string value_name(name);
  DWORD value_type = 0, size = 0;
  if (RegQueryValueExA(ToHkey(key), value_name.c_str(), nullptr, &value_type, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::string data;
  LONG result;
  do {
    // The size of a string is the size of its UTF-16 form, at least as large
    // as the ANSI bytes delivered; the call says how many those are.
    data.resize(size);
    result = RegQueryValueExA(ToHkey(key), value_name.c_str(), nullptr, &value_type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  } while (result == ERROR_MORE_DATA);
  if (result != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  if (type) *type = value_type;
  return data;
}

}  // namespace platform::win32
