#include "myutils/uninstlayout.h"

#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace {

constexpr char kRecordName[] = "uinstall.ini";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

/// The components of a path, empty ones dropped, found by the character
/// walk (a trail byte 0x5C is no separator).
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size();) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = ++i;
      continue;
    }
    i += IsSjisLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1;
  }
  return parts;
}

/// The first `count` components joined by "\".
std::string Joined(const std::vector<std::string>& parts, size_t count) {
  std::string joined;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += parts[i];
  }
  return joined;
}

}  // namespace

std::optional<std::vector<std::string>> PartsBelow(std::string_view base, std::string_view path) {
  const std::vector<std::string> base_parts = Components(base);
  const std::vector<std::string> parts = Components(path);
  if (parts.size() < base_parts.size()) return std::nullopt;
  if (FoldCase(Joined(parts, base_parts.size())) != FoldCase(Joined(base_parts, base_parts.size())))
    return std::nullopt;
  // A leading separator (a root, "\\server") belongs to both or neither.
  if ((!base.empty() && IsSeparator(base[0])) != (!path.empty() && IsSeparator(path[0])))
    return std::nullopt;
  std::vector<std::string> below(parts.begin() + static_cast<std::ptrdiff_t>(base_parts.size()),
                                 parts.end());
  if (CheckRelativePath(Joined(below, below.size())) != TRelPathProblem::kNone)
    return std::nullopt;
  return below;
}

TUninstallLayoutProblem CheckUninstallLayout(std::string_view install_dir, std::string_view record,
                                             std::string_view exe_dir,
                                             std::string* record_relative) {
  const std::optional<std::vector<std::string>> record_parts = PartsBelow(install_dir, record);
  if (!record_parts) return TUninstallLayoutProblem::kRecordOutside;
  const std::optional<std::vector<std::string>> exe_parts = PartsBelow(install_dir, exe_dir);
  if (!exe_parts) return TUninstallLayoutProblem::kUninstallerOutside;
  // <exe folder>\<a>\<b>\uinstall.ini; a folder value without its final
  // separator glues the record's name to its last folder's.
  const size_t depth = exe_parts->size();
  if (record_parts->size() != depth + 3 ||
      FoldCase(record_parts->back()) != FoldCase(kRecordName) ||
      FoldCase(Joined(*record_parts, depth)) != FoldCase(Joined(*exe_parts, depth)))
    return TUninstallLayoutProblem::kRecordNotTwoBelow;
  if (record_relative) *record_relative = Joined(*record_parts, record_parts->size());
  return TUninstallLayoutProblem::kNone;
}
