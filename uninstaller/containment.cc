#include "uninstaller/containment.h"

#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace uninstaller {

bool ItemLeavesBase(std::string_view item) {
  return CheckRelativePath(item) == TRelPathProblem::kLeaves;
}

bool ItemNamesNoFile(std::string_view item) {
  const TRelPathProblem problem = CheckRelativePath(item);
  return problem == TRelPathProblem::kDeviceName || problem == TRelPathProblem::kTrailingDotOrSpace;
}

std::string PathKey(std::string_view path) {
  std::string key = FoldCase(ToBackslashes(path));
  // A trailing backslash of its own, not the second byte of a character.
  while (!key.empty() && LastCharPos('\\', key) == static_cast<int>(key.size())) key.pop_back();
  return key;
}

bool IsLink(std::string_view path) {
  std::optional<uint32_t> attributes = platform::Current().fs->Attributes(path);
  return attributes && (*attributes & platform::kAttrReparsePoint) != 0;
}

bool TLinkGuard::Plain(std::string_view folder) {
  std::string path(folder);
  if (path + "\\" == root_) return true;
  if (path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0)
    return !IsLink(path);
  // From `folder` upwards to the first folder known plain (or the root):
  // those are the folders never asked about yet.
  std::vector<std::string> unknown;
  for (std::string at = path; at.size() > root_.size(); at = FileDirNoSlash(at)) {
    if (plain_.count(at)) break;
    unknown.push_back(at);
  }
  // Asked from the top down, so that nothing below a link is looked at.
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    if (IsLink(*it)) return false;
    plain_.insert(*it);
  }
  return true;
}

}  // namespace uninstaller
