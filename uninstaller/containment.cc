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

}  // namespace uninstaller
