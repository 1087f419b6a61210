// The Shell Link binary file format (.lnk), written as IShellLink saves it.
#pragma once

#include <cstdint>
#include <string>

namespace platform::posix {

/// What a shortcut holds. Texts are given in both forms the file stores where
/// it needs them.
struct ShellLink {
  std::string target_ansi;  ///< the target path in code page 932
  std::u16string target;    ///< the same path in UTF-16
  std::u16string working_dir;
  std::u16string arguments;
  std::u16string description;
  int32_t show_cmd = 1;  ///< SW_SHOWNORMAL
};

/// The bytes of a .lnk file: the 76-byte header (class id
/// 00021401-0000-0000-C000-000000000046), a LinkInfo holding a fixed-drive
/// VolumeID and the target as local base path (code page 932 and UTF-16),
/// the description, working folder and arguments as UTF-16 string data
/// (each left out, with its flag, when empty), and the terminal block.
/// No item ID list: readers fall back on the LinkInfo path. Texts longer
/// than 65,535 UTF-16 units are cut there (the count has 16 bits).
std::string SerializeShellLink(const ShellLink& link);

}  // namespace platform::posix
