// The registry through the ANSI calls (RegOpenKeyExA, RegQueryValueExA).
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32Registry : public Registry {
 public:
  RegKey OpenKey(RegKey root, std::string_view subkey, uint32_t access) override;
  /// Closing kNoKey does nothing.
  void CloseKey(RegKey key) override;
  /// Asks for the size first, then reads; a value that grows in between is
  /// read again. A string comes back converted to the ANSI code page, as
  /// RegQueryValueExA converts it, with its terminating NUL.
  std::optional<std::string> QueryValue(RegKey key, std::string_view name,
                                        uint32_t* type) override;
};

}  // namespace platform::win32
