// The folders one removal met while deleting its items: distinct, in order
// of first appearance, each without a trailing backslash.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace uninstaller {

class TFolderList {
 public:
  TFolderList() { Clear(); }
  /// Empties the list for a new removal.
  void Clear();
  /// Lists the folder of `file_path` unless it is listed already (compared
  /// byte for byte, letter case included).
  void Add(std::string_view file_path);
  /// Removes every listed folder that is empty at its turn, in listed order,
  /// except those `keep` (when given) is true for.
  void RemoveListed(const std::function<bool(const std::string&)>& keep = nullptr) const;
  /// The number of folders listed, and the room the list has for them: 300
  /// at first, 100 more whenever an insertion fills it.
  size_t Count() const { return folders_.size(); }
  size_t Capacity() const { return capacity_; }

 private:
  std::vector<std::string> folders_;
  std::unordered_set<std::string> known_;  // the same texts, for the look-up
  size_t capacity_ = 0;
};

}  // namespace uninstaller
