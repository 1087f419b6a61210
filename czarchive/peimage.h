// The headers of a PE image (the stub of a self-extracting package, the
// uninstaller it carries), read by hand through a byte reader:
//   DOS header -> e_lfanew -> "PE\0\0", COFF header, optional header (PE32 or
//   PE32+) with its data directories, and where the section table lies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace czarchive {

/// Reads n bytes at an offset of the image into out; false when they are
/// not all there.
using TImageReadAt = std::function<bool(uint64_t offset, size_t n, std::string& out)>;

/// One data directory: an address of the loaded image (for the security
/// directory, number 4, a file offset) and a size.
struct TPeDataDirectory {
  uint32_t address = 0;
  uint32_t size = 0;
};

struct TPeHeaders {
  uint16_t section_count = 0;
  uint64_t section_table = 0;  // file offset of the section table
  /// The data directories the optional header holds, as many as it counts
  /// and its size has room for.
  std::vector<TPeDataDirectory> directories;
};

/// The headers, or nullopt when the bytes are no PE32 or PE32+ image.
std::optional<TPeHeaders> ReadPeHeaders(const TImageReadAt& read);

}  // namespace czarchive
