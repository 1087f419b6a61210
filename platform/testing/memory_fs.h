// A file system held in memory, for fuzz targets and tests that must stay off
// the disk: files are byte strings by exact path (no case folding, no folders
// needed above a file), and every change ticks a clock that the stamps carry,
// so a cache validated by stamps sees each change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::testing {

// Files and folders are kept apart: each file path maps to a shared Node, and folders are only
// names, with no link to the files below them. Open files hold the Node itself, so they go on
// reading and writing it after Unlink, Rename or Clear. Every change draws a new value from
// clock_.
class MemoryFileSystem : public FileSystem {
 public:
  /// The bytes of a file; nullopt when there is none.
  std::optional<std::string> Contents(std::string_view path) const {
    auto found = files_.find(std::string(path));
    if (found == files_.end()) return std::nullopt;
    return found->second->bytes;
  }
  /// Creates or replaces a file.
  void Put(std::string_view path, std::string_view bytes) {
    // operator[] inserts an empty pointer for a new path, so a Node (and a new id) is made only
    // then; replacing a file keeps its Node, and files already open on it see the new bytes.
    std::shared_ptr<Node>& node = files_[std::string(path)];
    if (!node) node = std::make_shared<Node>(Node{{}, 0, ++next_id_});
    node->bytes.assign(bytes);
    // Each call takes a larger clock value, so writing the same bytes twice still changes the
    // stamp.
    node->changed = ++clock_;
  }
  /// Removes every file and folder.
  void Clear() {
    // The clock and the id counter are not reset, so stamps taken after a Clear never repeat
    // earlier ones.
    files_.clear();
    folders_.clear();
  }

  // A missing path fails with NotFound under kReadShared and kReadWriteExclusive, and with
  // AccessDenied when it names a folder; any other mode creates an empty file. No mode locks
  // anything.
  std::unique_ptr<File> Open(std::string_view path, OpenMode mode, Status* status) override {
    auto found = files_.find(std::string(path));
    if (found == files_.end()) {
      if (mode == OpenMode::kReadShared || mode == OpenMode::kReadWriteExclusive ||
          folders_.count(std::string(path))) {
        if (status) *status = folders_.count(std::string(path)) ? Status::kAccessDenied
                                                                : Status::kNotFound;
        return nullptr;
      }
      // Put returns no iterator, so the new entry is looked up again.
      Put(path, "");
      found = files_.find(std::string(path));
    } else if (mode == OpenMode::kCreateAlways) {
      // Emptying an existing file is a change and ticks the clock.
      found->second->bytes.clear();
      found->second->changed = ++clock_;
    }
    if (status) *status = Status::kOk;
    // Only kReadShared gives a read-only file.
    return std::make_unique<MemoryFile>(this, found->second, mode != OpenMode::kReadShared);
  }
  std::optional<uint32_t> Attributes(std::string_view path) override {
    if (files_.count(std::string(path))) return kAttrNormal;
    if (folders_.count(std::string(path))) return kAttrDirectory;
    return std::nullopt;
  }
  Status SetAttributes(std::string_view path, uint32_t) override {
    // The attributes are dropped; only whether the path exists decides the result.
    return Attributes(path) ? Status::kOk : Status::kNotFound;
  }
  Status MakeDirectory(std::string_view path) override {
    // An existing file or folder fails; no parent folder is needed.
    if (Attributes(path)) return Status::kAlreadyExists;
    folders_.insert(std::string(path));
    return Status::kOk;
  }
  Status RemoveEmptyDirectory(std::string_view path) override {
    // Files below the folder do not stop it being removed, since they are not tied to it.
    return folders_.erase(std::string(path)) ? Status::kOk : Status::kNotFound;
  }
  Status Unlink(std::string_view path) override {
    // A file still open keeps its Node and can be used, but it is no longer reachable by any path.
    return files_.erase(std::string(path)) ? Status::kOk : Status::kNotFound;
  }
  Status Copy(std::string_view source, std::string_view target, bool fail_if_exists) override {
    std::optional<std::string> bytes = Contents(source);
    if (!bytes) return Status::kNotFound;
    if (fail_if_exists && files_.count(std::string(target))) return Status::kAlreadyExists;
    // An existing target keeps its id and takes the new bytes; a new target gets a fresh id.
    Put(target, *bytes);
    return Status::kOk;
  }
  // The Node moves whole, so its id and change tick stay the same and the stamp at the new path
  // equals the old one. A target that exists, even the source itself, gives AlreadyExists.
  Status Rename(std::string_view source, std::string_view target) override {
    auto found = files_.find(std::string(source));
    if (found == files_.end()) return folders_.count(std::string(source)) ? Status::kAccessDenied
                                                                         : Status::kNotFound;
    if (Attributes(target)) return Status::kAlreadyExists;
    std::shared_ptr<Node> node = found->second;
    files_.erase(found);
    files_[std::string(target)] = std::move(node);
    return Status::kOk;
  }
  bool ProbeFile(std::string_view path) override { return files_.count(std::string(path)) > 0; }
  std::optional<FileStamp> Stamp(std::string_view path) override {
    auto found = files_.find(std::string(path));
    if (found == files_.end()) return std::nullopt;
    return StampOf(*found->second);
  }
  // Listing is not supported and always reports failure.
  bool ListDirectory(std::string_view, const std::function<void(const DirEntry&)>&) override {
    return false;
  }

 private:
  struct Node {
    std::string bytes;
    uint64_t changed = 0;  // the clock at the last change
    uint64_t id = 0;
  };
  // Byte count, the last change's tick in both time fields, and the id. After one Put of "xy" on a
  // new instance: size 2, tick 1, id 1.
  static FileStamp StampOf(const Node& node) {
    return {node.bytes.size(), node.changed, node.changed, node.id};
  }

  class MemoryFile : public File {
   public:
    MemoryFile(MemoryFileSystem* fs, std::shared_ptr<Node> node, bool writable)
        : fs_(fs), node_(std::move(node)), writable_(writable) {}
    // A position at or past the end reads nothing. With 5 bytes, position 3 and n 10, 2 bytes are
    // copied.
    int64_t Read(void* buffer, size_t n) override {
      const std::string& bytes = node_->bytes;
      if (position_ >= bytes.size()) return 0;
      n = std::min(n, bytes.size() - static_cast<size_t>(position_));
      std::memcpy(buffer, bytes.data() + position_, n);
      position_ += n;
      return static_cast<int64_t>(n);
    }
    bool Write(const void* buffer, size_t n) override {
      if (!writable_) return false;
      std::string& bytes = node_->bytes;
      // Writing past the end fills the gap with zeros: with 2 bytes and position 5, writing 1 byte
      // makes 6, with bytes 2 to 4 zero. The clock ticks even for n 0.
      if (bytes.size() < position_ + n) bytes.resize(position_ + n, '\0');
      if (n) std::memcpy(bytes.data() + position_, buffer, n);
      position_ += n;
      node_->changed = ++fs_->clock_;
      return true;
    }
    // Origin 0 is the start, 1 the position, and any other value the end. A result below 0 or
    // beyond INT64_MAX fails; past the end is allowed. With 10 bytes and origin 2, offset -4 gives
    // 6, and -11 fails.
    bool Seek(int64_t offset, int origin) override {
      const int64_t base = origin == 0   ? 0
                           : origin == 1 ? static_cast<int64_t>(position_)
                                         : static_cast<int64_t>(node_->bytes.size());
      if (offset < -base || offset > INT64_MAX - base) return false;
      position_ = static_cast<uint64_t>(base + offset);
      return true;
    }
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    int64_t Size() override { return static_cast<int64_t>(node_->bytes.size()); }
    bool Truncate() override {
      if (!writable_) return false;
      // Cuts only when the position is inside the file; past the end nothing grows, but the clock
      // still ticks.
      if (position_ < node_->bytes.size()) node_->bytes.resize(position_);
      node_->changed = ++fs_->clock_;
      return true;
    }
    bool GetTimes(FileTime*, FileTime*, FileTime*) override { return false; }
    bool SetTimes(const FileTime*, const FileTime*, const FileTime*) override { return false; }
    std::optional<FileStamp> Stamp() override { return StampOf(*node_); }

   private:
    // Write and Truncate tick this object's clock through it, so the file system must outlive its
    // open files.
    MemoryFileSystem* fs_;
    std::shared_ptr<Node> node_;
    bool writable_;
    uint64_t position_ = 0;
  };

  // Exact byte order of paths; no case folding.
  std::map<std::string, std::shared_ptr<Node>, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;
  uint64_t clock_ = 0;
  uint64_t next_id_ = 0;
};

}  // namespace platform::testing
