// The registry through the wide calls (RegOpenKeyExW, RegQueryValueExW), with
// names and strings converted exactly between code page 932 and UTF-16.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32Registry : public Registry {
 public:
  RegKey OpenKey(RegHandle root, std::string_view subkey, uint32_t access) override;
  /// Asks for the size first, then reads; a value that grows in between is
  /// read again. A string (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) comes back
  /// in code page 932 with its NULs, as RegQueryValueExA gives it on a
  /// Japanese system; one with no exact code-page-932 form is missing.
  /// Other types come back as stored.
  std::optional<std::string> QueryValue(RegHandle key, std::string_view name,
                                        uint32_t* type) override;

 protected:
  /// Closing kNoKey does nothing.
  void CloseKey(RegHandle key) override;
};

}  // namespace platform::win32
