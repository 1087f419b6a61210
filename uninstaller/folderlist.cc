#include "uninstaller/folderlist.h"

#include <optional>

#include "myutils/MyUtils.h"

namespace uninstaller {
namespace {

constexpr size_t kInitialRoom = 300;
constexpr size_t kGrowth = 100;

}  // namespace

void TFolderList::Clear() {
  folders_.clear();
  known_.clear();
  capacity_ = kInitialRoom;
  folders_.reserve(kInitialRoom);
}

void TFolderList::Add(std::string_view file_path) {
  std::string folder = FileDirNoSlash(file_path);
  if (!known_.insert(folder).second) return;
  folders_.push_back(std::move(folder));
  if (folders_.size() == capacity_) {
    capacity_ += kGrowth;
    folders_.reserve(capacity_);
  }
}

void TFolderList::RemoveListed(const std::function<bool(const std::string&)>& keep) const {
  // A folder that still holds anything at its turn stays, even when what it
  // holds is a folder removed later in the list. A link is left alone.
  for (const std::string& folder : folders_) {
    if (keep && keep(folder)) continue;
    std::optional<uint32_t> attributes = platform::Current().fs->Attributes(folder);
    if (attributes && (*attributes & platform::kAttrDirectory) &&
        !(*attributes & platform::kAttrReparsePoint))
      RemoveDirAny(folder);
  }
}

}  // namespace uninstaller
