#include "czarchive/entrycheck.h"

#include "czarchive/cp932.h"
#include "myutils/MyUtils.h"

namespace czarchive {
namespace {

/// The bytes that may follow a lead byte in code page 932.
bool IsSjisTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsSeparator(unsigned char b) { return b == '\\' || b == '/'; }

}  // namespace

std::optional<std::string> NameInCodePage(std::string_view stored, uint32_t flags) {
  if ((flags & kUtf8NameFlag) == 0) return std::string(stored);
  return Utf8ToCp932(stored);
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty()) return true;
  if (IsSeparator(static_cast<unsigned char>(name[0]))) return false;

  size_t component_start = 0;
  size_t i = 0;
  while (i < name.size()) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (IsSjisLeadByte(b)) {
      // A double-byte character is one unit; its second byte (0x5C included)
      // is never a separator. A malformed pair is refused outright.
      if (i + 1 >= name.size() || !IsSjisTrailByte(static_cast<unsigned char>(name[i + 1])))
        return false;
      i += 2;
      continue;
    }
    if (b == ':') return false;
    if (IsSeparator(b)) {
      if (IsParentStep(name.substr(component_start, i - component_start))) return false;
      component_start = i + 1;
    }
    ++i;
  }
  return !IsParentStep(name.substr(component_start));
}

bool IsReservedName(std::string_view name) {
  // '$' is never the second byte of a double-byte character, so a match
  // always starts at a character; the letters after it are single bytes.
  static constexpr std::string_view kMarker = "$orvela-";
  for (size_t at = name.find('$'); at != std::string_view::npos; at = name.find('$', at + 1)) {
    if (name.size() - at < kMarker.size()) return false;
    bool same = true;
    for (size_t i = 0; i < kMarker.size() && same; ++i) {
      char c = name[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == kMarker[i];
    }
    if (same) return true;
  }
  return false;
}

bool IsSupportedEntry(uint32_t flags, uint32_t method) {
  constexpr uint32_t kEncrypted = 0x1;
  return (flags & kEncrypted) == 0 && (method == 0 || method == 8);
}

TEntryProblem CheckEntry(std::string_view name, uint32_t flags, uint32_t method) {
  if (!IsSafeEntryName(name) || IsReservedName(name)) return TEntryProblem::kUnsafeName;
  if (!IsSupportedEntry(flags, method)) return TEntryProblem::kUnsupported;
  return TEntryProblem::kNone;
}

}  // namespace czarchive
