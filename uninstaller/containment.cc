#include "uninstaller/containment.h"

#include "myutils/MyUtils.h"

namespace uninstaller {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool ItemLeavesBase(std::string_view item) {
  if (item.empty()) return false;
  if (IsSeparator(item[0])) return true;
  size_t component_start = 0;
  for (size_t i = 0; i <= item.size();) {
    if (i == item.size() || IsSeparator(item[i])) {
      if (IsParentStep(item.substr(component_start, i - component_start))) return true;
      component_start = ++i;
      continue;
    }
    if (item[i] == ':') return true;
    i += IsSjisLeadByte(static_cast<unsigned char>(item[i])) ? 2 : 1;
  }
  return false;
}

bool IsLink(std::string_view path) {
  std::optional<uint32_t> attributes = platform::Current().fs->Attributes(path);
  return attributes && (*attributes & platform::kAttrReparsePoint) != 0;
}

bool TLinkGuard::PlainStep(const std::string& folder) {
  if (plain_.count(folder)) return true;
  if (IsLink(folder)) return false;
  plain_.insert(folder);
  return true;
}

bool TLinkGuard::Plain(std::string_view folder) {
  std::string path(folder);
  if (path + "\\" == root_) return true;
  if (path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0)
    return !IsLink(path);
  // Each folder from the first one below the root down to `folder`.
  for (size_t i = root_.size(); i <= path.size();) {
    if (i == path.size() || path[i] == '\\') {
      if (i > root_.size() && !PlainStep(path.substr(0, i))) return false;
      ++i;
      continue;
    }
    i += IsSjisLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1;
  }
  return true;
}

}  // namespace uninstaller
