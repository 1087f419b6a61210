// The folder list of one removal.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "myutils/MyUtils.h"
#include "uninstaller/removal.h"

namespace uninstaller {
namespace {

constexpr size_t kInitialRoom = 300;
constexpr size_t kGrowth = 100;

struct FolderList {
  std::vector<std::string> folders;
  std::unordered_set<std::string> known;  // the same texts, for the look-up
  size_t capacity = kInitialRoom;
};

FolderList& Folders() {
  static FolderList list;
  return list;
}

}  // namespace

void InitFolderList() {
  FolderList& list = Folders();
  list.folders.clear();
  list.known.clear();
  list.capacity = kInitialRoom;
  list.folders.reserve(kInitialRoom);
}

void AddFolder(std::string_view file_path) {
  FolderList& list = Folders();
  std::string folder = FileDirNoSlash(file_path);
  // Compared byte for byte, letter case included.
  if (!list.known.insert(folder).second) return;
  list.folders.push_back(std::move(folder));
  if (list.folders.size() == list.capacity) {
    list.capacity += kGrowth;
    list.folders.reserve(list.capacity);
  }
}

void RemoveListedFolders() {
  // A folder that still holds anything at its turn stays, even when what it
  // holds is a folder removed later in the list. A link is left alone.
  for (const std::string& folder : Folders().folders) {
    std::optional<uint32_t> attributes = platform::Current().fs->Attributes(folder);
    if (attributes && (*attributes & platform::kAttrDirectory) &&
        !(*attributes & platform::kAttrReparsePoint))
      RemoveDirAny(folder);
  }
}

size_t FolderListCount() { return Folders().folders.size(); }
size_t FolderListCapacity() { return Folders().capacity; }

}  // namespace uninstaller
