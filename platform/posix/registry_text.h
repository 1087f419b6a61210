// Wine's text registry files (user.reg, system.reg), parsed into memory.
//
// The format: a "WINE REGISTRY Version 2" header; a key as a line
// `[Path\\To\\Key] <timestamp>` followed by its values, one per line:
// `"name"=...` or `@=...` (the default value). Data are `"text"` (REG_SZ),
// `str(N):"text"` (type N), `dword:xxxxxxxx`, `hex:aa,bb,...` (REG_BINARY)
// or `hex(N):aa,...` (type N, in hexadecimal), the hex lists continued over
// lines ending with a backslash. Names and texts escape with \\ \" \n \r \t,
// octal \0..\377 and \xXXXX (one UTF-16 code unit); other bytes are UTF-8.
// Lines starting with '#' or ';' are notes (#time=, #link, #arch=...).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

struct RegistryValue {
  uint32_t type = 0;
  /// The bytes as the registry stores them: texts as UTF-16LE with their
  /// terminating NUL.
  std::string data;
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

/// The name a key path or value name is looked up by: registry names match
/// without regard to case. Lower-cases ASCII, Latin-1, Greek, Cyrillic and
/// full-width Latin letters.
std::u16string FoldRegistryName(std::u16string_view name);

/// The keys of one registry file, by their folded path relative to the file's
/// root (components joined by one backslash), each with its values by folded
/// name ("" for the default value).
class RegistryHive {
 public:
  using Values = std::map<std::u16string, RegistryValue>;

  /// Whether the key exists: listed itself, or as the parent of a listed key
  /// (Wine leaves out keys that hold nothing but subkeys). "" is the root.
  bool HasKey(const std::u16string& folded_path) const;
  /// The value, or null.
  const RegistryValue* Find(const std::u16string& folded_path,
                            const std::u16string& folded_name) const;

  std::map<std::u16string, Values> keys;
};

/// Parses a registry file; nullopt when the header is missing. Lines that do
/// not parse are passed over.
std::optional<RegistryHive> ParseWineRegistry(std::string_view text);

}  // namespace platform::posix
