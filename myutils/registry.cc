// Reading string values from the registry.
#include <string>
#include <string_view>

#include "myutils/MyUtils.h"

RegKey RegOpen(platform::RegHandle root, std::string_view subkey, uint32_t access) {
  return platform::Current().registry->OpenKey(root, subkey, access);
}

std::string RegReadStr(const RegKey& key, std::string_view name, std::string_view def) {
  // The null key (a failed RegOpen) has no values; it never reaches the
  // platform.
  if (!key) return std::string(def);
  uint32_t type = platform::kRegSz;
  std::optional<std::string> data =
      platform::Current().registry->QueryValue(key.handle(), name, &type);
  if (!data || data->empty()) return std::string(def);
  // A string value carries its terminating NUL; the type is not checked, so
  // data without one is taken whole. An empty string ("\0") is a value, not
  // a missing one: it gives an empty text.
  return data->substr(0, data->find('\0'));
}
