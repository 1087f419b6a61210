// Files and folders, written once above the platform's file system so that
// both backends share the same retries and the same order of creation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "myutils/MyUtils.h"

using platform::Status;

namespace {

platform::FileSystem& Fs() { return *platform::Current().fs; }

/// Runs remove once, and once more after clearing the attributes when the
/// first attempt was refused (a read-only file or folder). Other failures
/// (a missing path, a folder not empty) are final.
template <typename Remove>
bool RemoveClearingAttributes(std::string_view path, Remove remove) {
  Status status = remove(path);
  if (status == Status::kAccessDenied) {
    Fs().SetAttributes(path, platform::kAttrNormal);
    status = remove(path);
  }
  return status == Status::kOk;
}

}  // namespace

bool FileExistsAt(std::string_view path) { return Fs().ProbeFile(path); }

bool IsDirectory(std::string_view path) {
  std::optional<uint32_t> attributes = Fs().Attributes(path);
  return attributes && (*attributes & platform::kAttrDirectory) != 0;
}

bool MakeDir(std::string_view path) { return Fs().MakeDirectory(path) == Status::kOk; }

bool MakeDirTree(std::string_view path) {
  if (path.empty()) return true;
  std::string folder = StripTrailingSlash(path);
  // A drive ("C:", left of "C:\") or a name of one or two bytes is taken as
  // being there already.
  if (folder.size() < 3 || IsDirectory(folder)) return true;
  std::string parent = FileDirWithSlash(folder);
  // Only a path that ended in two separators is its own parent: stop there.
  if (parent == folder) return true;
  // The parent first, so folders are made from the top down; whatever was
  // made before a failure stays.
  return MakeDirTree(parent) && MakeDir(folder);
}

bool DeleteFileAny(std::string_view path) {
  return RemoveClearingAttributes(path, [](std::string_view p) { return Fs().Unlink(p); });
}

bool RemoveDirAny(std::string_view path) {
  return RemoveClearingAttributes(
      path, [](std::string_view p) { return Fs().RemoveEmptyDirectory(p); });
}

bool MoveFileByCopy(std::string_view source, std::string_view target) {
  if (Fs().Copy(source, target, /*fail_if_exists=*/false) != Status::kOk) return false;
  // The move counts as done once the copy is there; a source that cannot be
  // deleted is left behind.
  DeleteFileAny(source);
  return true;
}

bool ListFolder(std::string_view folder,
                const std::function<void(const platform::DirEntry&)>& visit) {
  return Fs().ListDirectory(folder, [&visit](const platform::DirEntry& entry) {
    // A name that is not the system's exactly could name another file; one
    // that holds a separator or is a dot name would lead out of the folder.
    if (entry.exact_name && IsPlainName(entry.name)) visit(entry);
  });
}
