#include "myutils/linkguard.h"

#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace {

/// The path with "/" made "\" (at character starts) and without a trailing
/// separator.
std::string Normal(std::string_view path) {
  std::string normal = ToBackslashes(path);
  while (!normal.empty() && EndsWithSlash(normal, static_cast<int>(normal.size())))
    normal.pop_back();
  return normal;
}

}  // namespace

bool IsLink(std::string_view path) {
  const std::optional<uint32_t> attributes = platform::Current().fs->Attributes(path);
  return attributes && (*attributes & platform::kAttrReparsePoint) != 0;
}

TLinkGuard::TLinkGuard(std::string_view root) : root_(Normal(root)), root_key_(FoldCase(root_)) {}

bool TLinkGuard::Below(std::string_view path) const {
  const std::string key = FoldCase(Normal(path));
  return key == root_key_ ||
         (key.size() > root_key_.size() && key.compare(0, root_key_.size(), root_key_) == 0 &&
          key[root_key_.size()] == '\\');
}

std::optional<std::string> TLinkGuard::FirstLink(std::string_view path) {
  const std::string normal = Normal(path);
  const std::string key = FoldCase(normal);
  if (key == root_key_) return std::nullopt;
  if (!Below(normal)) {
    if (IsLink(normal)) return normal;
    return std::nullopt;
  }
  if (plain_.count(key)) return std::nullopt;
  // The ends of the folders between the root and the path, found by the
  // character walk (a trail byte 0x5C is no separator); FoldCase keeps every
  // byte where it was, so they are the key's too.
  std::vector<size_t> ends;
  for (size_t i = root_.size() + 1; i < normal.size();) {
    if (normal[i] == '\\') ends.push_back(i);
    i += IsSjisLeadByte(static_cast<unsigned char>(normal[i])) ? 2 : 1;
  }
  ends.push_back(normal.size());
  // Up from the path to the first folder known plain, then down again: the
  // link nearest the root is the one named.
  size_t first_unknown = ends.size() - 1;
  while (first_unknown > 0 && !plain_.count(key.substr(0, ends[first_unknown - 1])))
    --first_unknown;
  for (size_t k = first_unknown; k < ends.size(); ++k) {
    const std::string folder = normal.substr(0, ends[k]);
    const size_t parent_end = k == 0 ? root_.size() : ends[k - 1];
    if (IsLinkIn(normal.substr(0, parent_end), key.substr(0, parent_end), folder)) return folder;
    plain_.insert(key.substr(0, ends[k]));
  }
  return std::nullopt;
}

bool TLinkGuard::IsLinkIn(const std::string& folder, const std::string& folder_key,
                          const std::string& path) {
  auto known = without_links_.find(folder_key);
  if (known == without_links_.end()) {
    // Every entry counts, whatever its name: a link whose name has no exact
    // form, or that Windows folds otherwise than FoldCase, still makes the
    // folder one whose names are asked one by one.
    bool any_link = false;
    const bool listed = platform::Current().fs->ListDirectory(
        folder, [&](const platform::DirEntry& entry) {
          if (entry.attributes & platform::kAttrReparsePoint) any_link = true;
        });
    // A folder that is not there yet holds nothing, link or not: the names
    // a first install writes cost one question for their folder, not one
    // each.
    const bool missing = !listed && !platform::Current().fs->Attributes(folder);
    known = without_links_.emplace(folder_key, missing || (listed && !any_link)).first;
  }
  return !known->second && IsLink(path);
}
