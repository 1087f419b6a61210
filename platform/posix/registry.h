// The registry of the Wine prefix, read from its text files: HKEY_CURRENT_USER
// from $WINEPREFIX/user.reg and HKEY_LOCAL_MACHINE from system.reg. Read-only;
// a file is read again when it changed. No 32-bit view (Wow6432Node) is
// applied: HKEY_CURRENT_USER\Software, which the programs read, has none.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/posix/registry_text.h"

namespace platform::posix {

class PosixRegistry : public Registry {
 public:
  /// Opens an existing key below a root or an opened key; the access mask is
  /// not looked at. Empty when the file, the key or its name is missing.
  RegKey OpenKey(RegHandle root, std::string_view subkey, uint32_t access) override;
  /// As RegQueryValueExA: texts (types 1, 2 and 7) converted to code page
  /// 932, their NULs included; other data as stored.
  std::optional<std::string> QueryValue(RegHandle key, std::string_view name,
                                        uint32_t* type) override;

 protected:
  void CloseKey(RegHandle key) override;

 private:
  /// One registry file and what was read from it.
  struct Hive {
    const char* file_name;
    std::string path;  // the file last read
    std::optional<FileStamp> stamp;  // of the file last read
    std::optional<RegistryHive> keys;
  };
  struct OpenedKey {
    Hive* hive;
    std::u16string path;  // folded
  };

  /// The hive of a root or opened key, its path, or null.
  const OpenedKey* Resolve(RegHandle key, OpenedKey& root_storage);
  /// Reads the file again when it is another one or changed; null when it
  /// cannot be read.
  const RegistryHive* Load(Hive& hive);

  std::mutex lock_;
  Hive user_{"user.reg", {}, {}, {}};
  Hive machine_{"system.reg", {}, {}, {}};
  std::map<RegHandle, OpenedKey> opened_;
  RegHandle next_key_ = 0x1000;
};

}  // namespace platform::posix
