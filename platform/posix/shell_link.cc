#include "platform/posix/shell_link.h"

#include <algorithm>

namespace platform::posix {
namespace {

// LinkFlags.
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kIsUnicode = 0x80;

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint32_t kLinkInfoHeaderSize = 0x24;  // with the UTF-16 path offsets
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kVolumeIdHeaderSize = 0x10;

void PutU16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutUtf16(std::string& out, std::u16string_view text) {
  for (char16_t unit : text) PutU16(out, unit);
}

/// The ANSI and UTF-16 target path inside a LinkInfo structure.
std::string LinkInfo(const ShellLink& link) {
  std::string volume;  // VolumeID: fixed drive, no serial number, empty label
  PutU32(volume, kVolumeIdHeaderSize + 1);
  PutU32(volume, kDriveFixed);
  PutU32(volume, 0);
  PutU32(volume, kVolumeIdHeaderSize);
  volume += '\0';

  std::string body = volume;
  const uint32_t base_path = kLinkInfoHeaderSize + static_cast<uint32_t>(body.size());
  body += link.target_ansi + '\0';
  const uint32_t suffix = kLinkInfoHeaderSize + static_cast<uint32_t>(body.size());
  body += '\0';  // nothing follows the base path
  const uint32_t base_path_unicode = kLinkInfoHeaderSize + static_cast<uint32_t>(body.size());
  PutUtf16(body, link.target);
  PutU16(body, 0);
  const uint32_t suffix_unicode = kLinkInfoHeaderSize + static_cast<uint32_t>(body.size());
  PutU16(body, 0);

  std::string info;
  PutU32(info, kLinkInfoHeaderSize + static_cast<uint32_t>(body.size()));
  PutU32(info, kLinkInfoHeaderSize);
  PutU32(info, kVolumeIdAndLocalBasePath);
  PutU32(info, kLinkInfoHeaderSize);  // the VolumeID comes first
  PutU32(info, base_path);
  PutU32(info, 0);  // no network location
  PutU32(info, suffix);
  PutU32(info, base_path_unicode);
  PutU32(info, suffix_unicode);
  return info + body;
}

void PutStringData(std::string& out, std::u16string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 0xFFFF));
  PutU16(out, static_cast<uint32_t>(text.size()));
  PutUtf16(out, text);
}

}  // namespace

std::string SerializeShellLink(const ShellLink& link) {
  uint32_t flags = kIsUnicode;
  if (!link.target_ansi.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.working_dir.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;

  std::string out;
  PutU32(out, kHeaderSize);
  // The class id 00021401-0000-0000-C000-000000000046 in its stored order.
  out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  PutU32(out, flags);
  PutU32(out, 0);                           // file attributes of the target: unknown
  out += std::string(24, '\0');             // creation, access and write times: unknown
  PutU32(out, 0);                           // file size
  PutU32(out, 0);                           // icon index
  PutU32(out, static_cast<uint32_t>(link.show_cmd));
  PutU16(out, 0);                           // no hot key
  out += std::string(10, '\0');             // reserved

  if (flags & kHasLinkInfo) out += LinkInfo(link);
  // String data in the order the format fixes: name, (relative path,)
  // working folder, arguments.
  if (flags & kHasName) PutStringData(out, link.description);
  if (flags & kHasWorkingDir) PutStringData(out, link.working_dir);
  if (flags & kHasArguments) PutStringData(out, link.arguments);
  PutU32(out, 0);  // the terminal block: no extra data
  return out;
}

}  // namespace platform::posix
