// How the core's Windows-style paths name files on Linux, the way Wine sees
// them: "X:\..." lies under the Wine prefix's dosdevices folder, and any other
// path is the Unix path with backslashes for slashes ("\tmp\x" is "/tmp/x").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

/// The Wine prefix: $WINEPREFIX, else ~/.wine. Read on every call, so a test
/// can point it elsewhere.
std::string WinePrefix();

/// The native (UTF-8) path of a core path (code page 932). The name is
/// converted to UTF-8 before any separator is turned, because the second byte
/// of a double-byte character can be 0x5C. nullopt when the name does not
/// convert: such a file cannot be named on this system.
std::optional<std::string> NativePath(std::string_view core);

/// The core form of a native path: code page 932 with backslashes; nullopt
/// when a character has no code in code page 932.
std::optional<std::string> CorePath(std::string_view native);

}  // namespace platform::posix
