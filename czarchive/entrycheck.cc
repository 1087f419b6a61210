#include "czarchive/entrycheck.h"

#include <vector>

#include "czarchive/cp932.h"
#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace czarchive {
namespace {

bool IsSeparator(unsigned char b) { return b == '\\' || b == '/'; }

}  // namespace

std::optional<std::string> NameInCodePage(std::string_view stored, uint32_t flags) {
  if ((flags & kUtf8NameFlag) == 0) return std::string(stored);
  return Utf8ToCp932(stored);
}

bool IsSafeEntryName(std::string_view name) {
  return CheckRelativePath(name) == TRelPathProblem::kNone;
}

std::string EntryKey(std::string_view name) {
  std::string joined;
  joined.reserve(name.size());
  size_t start = 0;
  for (size_t i = 0; i <= name.size();) {
    if (i == name.size() || IsSeparator(static_cast<unsigned char>(name[i]))) {
      if (i > start) {
        if (!joined.empty()) joined += '\\';
        joined.append(name.substr(start, i - start));
      }
      start = ++i;
      continue;
    }
    i += IsSjisLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
  }
  return FoldCase(joined);
}

bool TEntryNameSet::Add(std::string_view name, std::string* earlier) {
  const std::string key = EntryKey(name);
  if (key.empty()) return true;  // the folder itself
  // A name that ends in a separator is a folder (a trail byte 0x5C is none).
  const bool folder = EndsWithSlash(name, static_cast<int>(name.size()));
  auto [it, added] = seen_.try_emplace(key, Seen{folder, std::string(name)});
  if (!added) {
    // Folders may repeat; anything else is one file named twice.
    if (folder && it->second.folder) return true;
    if (earlier) *earlier = it->second.name;
    return false;
  }
  return AddFolders(key, name, earlier);
}

bool TEntryNameSet::AddFolders(const std::string& key, std::string_view name,
                               std::string* earlier) {
  // The separators of the key, found by the character walk (a trail byte
  // 0x5C is none), from the deepest up.
  std::vector<size_t> separators;
  for (size_t i = 0; i < key.size();) {
    if (key[i] == '\\') separators.push_back(i);
    i += IsSjisLeadByte(static_cast<unsigned char>(key[i])) ? 2 : 1;
  }
  for (auto at = separators.rbegin(); at != separators.rend(); ++at) {
    auto [it, added] = seen_.try_emplace(key.substr(0, *at), Seen{true, std::string(name)});
    if (added) continue;
    if (it->second.folder) return true;  // it and everything above it are known
    if (earlier) *earlier = it->second.name;
    return false;
  }
  return true;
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
