/*
 * Follows the DOS header to the PE signature and reads the optional header through the caller's
 * reader, giving up at the first missing bytes or wrong magic.
 */
#include "czarchive/peimage.h"

#include <string_view>

namespace czarchive {
namespace {

// Little-endian; the caller must make sure `at + 1` lies inside `b`.
uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

}  // namespace

std::optional<TPeHeaders> ReadPeHeaders(const TImageReadAt& read) {
  std::string b;
  if (!read(0, 64, b) || b[0] != 'M' || b[1] != 'Z') return std::nullopt;
  const uint32_t pe = U32(b, 0x3C);
  if (!read(pe, 24, b) || b.compare(0, 4, std::string_view("PE\0\0", 4)) != 0)
    return std::nullopt;
  TPeHeaders headers;
  headers.section_count = U16(b, 6);
  const uint16_t optional_size = U16(b, 20);
  const uint64_t optional_at = uint64_t{pe} + 24;
  // Computed before the optional header is read, since the section table directly follows it.
  headers.section_table = optional_at + optional_size;
  std::string opt;
  if (optional_size < 2 || !read(optional_at, optional_size, opt)) return std::nullopt;
  size_t count_at, directories_at;
  switch (U16(opt, 0)) {
    case 0x10B: count_at = 92, directories_at = 96; break;    // PE32
    case 0x20B: count_at = 108, directories_at = 112; break;  // PE32+
    default: return std::nullopt;
  }
  // The directory count sits in the four bytes just before `directories_at`.
  if (opt.size() < directories_at) return std::nullopt;
  const uint32_t count = U32(opt, count_at);
  // Bounded by room as well as count: a PE32 optional header of 224 bytes yields at most (224 -
  // 96) / 8 = 16 directories.
  for (uint32_t i = 0; i < count && directories_at + 8 * (i + 1) <= opt.size(); ++i)
    headers.directories.push_back(
        {U32(opt, directories_at + 8 * i), U32(opt, directories_at + 8 * i + 4)});
  return headers;
}

}  // namespace czarchive
