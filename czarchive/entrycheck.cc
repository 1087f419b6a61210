/*
 * Decides whether an archive entry may be extracted: its name must be safe and unreserved, its
 * format unencrypted and stored or deflated, and no two entries may fold to one path. EntryKey
 * reduces a name to a folded, backslash-joined key. TEntryNameSet stores every key and name in two
 * string arenas, with fixed-size Known records pointing into them. An open-addressed table of
 * Known indices plus one finds each key. Add records the name, then each folder above it from the
 * deepest up, stopping at the first folder already known.
 */
#include "czarchive/entrycheck.h"

#include <functional>
#include <limits>
#include <vector>

#include "czarchive/cp932.h"
#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace czarchive {
namespace {

bool IsSeparator(unsigned char b) { return b == '\\' || b == '/'; }

}  // namespace

// With flag bit 11 clear the bytes are returned unchanged; otherwise the conversion decides, and a
// name it cannot convert gives nullopt.
std::optional<std::string> NameInCodePage(std::string_view stored, uint32_t flags) {
  if ((flags & kUtf8NameFlag) == 0) return std::string(stored);
  return Utf8ToCp932(stored);
}

bool IsSafeEntryName(std::string_view name) {
  return CheckRelativePath(name) == TRelPathProblem::kNone;
}

// Example: "a//B\c/" splits into a, B and c, joins to "a\B\c", then folds. Leading, doubled and
// trailing separators add nothing, so "" and "/" give an empty key.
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
    // A lead byte moves past its trail byte too, so a trail byte 0x5C is never taken as a
    // separator.
    i += IsSjisLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
  }
  return FoldCase(joined);
}

std::string_view TEntryNameSet::KeyOf(const Known& known) const {
  return std::string_view(keys_).substr(known.key_offset, known.key_size);
}

std::string TEntryNameSet::NameOf(const Known& known) const {
  return names_.substr(known.name_offset, known.name_size);
}

// Linear probing ends because Insert keeps the table at most half full, so an empty slot always
// exists.
size_t TEntryNameSet::SlotOf(std::string_view key) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>{}(key) & mask;; slot = (slot + 1) & mask) {
    const uint32_t index = slots_[slot];
    if (index == kNoKnown || KeyOf(known_[index - 1]) == key) return slot;
  }
}

void TEntryNameSet::Reserve(size_t names) {
  // With the folders above them, and the slots never more than half full.
  const size_t known = names + names / 8 + 1;
  known_.reserve(known);
  size_t slots = 64;
  while (slots < 2 * known) slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
}

void TEntryNameSet::Rehash(size_t slots) {
  // Every slot is emptied before reinsertion, because index plus one replaces each entry's old
  // position.
  slots_.assign(slots, kNoKnown);
  for (size_t i = 0; i < known_.size(); ++i)
    slots_[SlotOf(KeyOf(known_[i]))] = static_cast<uint32_t>(i + 1);
}

void TEntryNameSet::Insert(size_t slot, const Known& known) {
  known_.push_back(known);
  slots_[slot] = static_cast<uint32_t>(known_.size());
  // Doubles the table as soon as more than half the slots are in use.
  if (known_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
}

bool TEntryNameSet::Add(std::string_view name, std::string* earlier) {
  const std::string key = EntryKey(name);
  // A name with an empty key, such as "" or "/", is accepted and nothing is stored for it.
  if (key.empty()) return true;  // the folder itself
  // A name that ends in a separator is a folder (a trail byte 0x5C is none).
  const bool folder = EndsWithSlash(name, static_cast<int>(name.size()));
  constexpr size_t kLimit = std::numeric_limits<uint32_t>::max();
  if (name.size() > std::numeric_limits<uint16_t>::max() || keys_.size() + key.size() > kLimit ||
      names_.size() + name.size() > kLimit || known_.size() + key.size() >= kLimit) {
    if (earlier) *earlier = name;
    return false;
  }
  // A set used without calling Reserve first starts with 64 slots.
  if (slots_.empty()) Reserve(0);
  const size_t slot = SlotOf(key);
  if (slots_[slot] != kNoKnown) {
    const Known& known = known_[slots_[slot] - 1];
    // Folders may repeat; anything else is one file named twice.
    if (folder && known.folder) return true;
    if (earlier) *earlier = NameOf(known);
    return false;
  }
  // Folders reuse these offsets with a shorter key_size, because a folder's key is a prefix of
  // this key in keys_.
  const Known entry{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(names_.size()),
                    static_cast<uint16_t>(key.size()), static_cast<uint16_t>(name.size()), folder};
  keys_ += key;
  names_ += name;
  Insert(slot, entry);
  return AddFolders(entry, earlier);
}

bool TEntryNameSet::AddFolders(const Known& entry, std::string* earlier) {
  // The separators of the key, found by the character walk (a trail byte
  // 0x5C is none), from the deepest up.
  const std::string_view key = KeyOf(entry);
  std::vector<uint16_t> separators;
  for (size_t i = 0; i < key.size();) {
    if (key[i] == '\\') separators.push_back(static_cast<uint16_t>(i));
    i += IsSjisLeadByte(static_cast<unsigned char>(key[i])) ? 2 : 1;
  }
  // Example: after "p/q/r/s", adding the file "P/Q" finds "p\q" stored as a folder, so the call
  // reports "p/q/r/s".
  for (auto at = separators.rbegin(); at != separators.rend(); ++at) {
    Known folder = entry;
    folder.key_size = *at;
    folder.folder = true;
    const size_t slot = SlotOf(KeyOf(folder));
    if (slots_[slot] == kNoKnown) {
      Insert(slot, folder);
      continue;
    }
    const Known& known = known_[slots_[slot] - 1];
    // The folders above a known folder were added along with it, so the walk stops here.
    if (known.folder) return true;  // it and everything above it are known
    if (earlier) *earlier = NameOf(known);
    return false;
  }
  return true;
}

bool IsReservedName(std::string_view name) {
  // '$' is never the second byte of a double-byte character, so a match
  // always starts at a character; the letters after it are single bytes.
  static constexpr std::string_view kMarker = "$orvela-";
  // Each '$' is tried in turn, with ASCII capitals lowered before comparison.
  for (size_t at = name.find('$'); at != std::string_view::npos; at = name.find('$', at + 1)) {
    // A later '$' leaves even fewer bytes, so none can match.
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
  // Bit 0 marks encryption; method 0 is stored and method 8 is deflate.
  return (flags & kEncrypted) == 0 && (method == 0 || method == 8);
}

TEntryProblem CheckEntry(std::string_view name, uint32_t flags, uint32_t method) {
  // The name is checked first, so an unsafe name is reported even when its format is also
  // unsupported.
  if (!IsSafeEntryName(name) || IsReservedName(name)) return TEntryProblem::kUnsafeName;
  if (!IsSupportedEntry(flags, method)) return TEntryProblem::kUnsupported;
  return TEntryProblem::kNone;
}

}  // namespace czarchive
