// The fuzz target's oracle: a file system that passes every call to the real
// one, but stops the process at once when anything would be created, changed
// or removed outside one folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/paths.h"

namespace czarchive::fuzzing {

class ConfinedFileSystem : public platform::FileSystem {
 public:
  /// `inner` does the work.
  explicit ConfinedFileSystem(platform::FileSystem* inner) : inner_(inner) {}

  /// From now on only the contents of `folder` (a native path) may change;
  /// the folder itself may be created.
  void Confine(const std::filesystem::path& folder) {
    folder_ = std::filesystem::weakly_canonical(folder);
  }

  std::unique_ptr<platform::File> Open(std::string_view path, platform::OpenMode mode,
                                       platform::Status* status) override {
    if (mode != platform::OpenMode::kReadShared) Require(path, "open for writing");
    return inner_->Open(path, mode, status);
  }
  std::optional<uint32_t> Attributes(std::string_view path) override {
    return inner_->Attributes(path);
  }
  platform::Status SetAttributes(std::string_view path, uint32_t attributes) override {
    Require(path, "set attributes");
    return inner_->SetAttributes(path, attributes);
  }
  platform::Status MakeDirectory(std::string_view path) override {
    Require(path, "make folder");
    return inner_->MakeDirectory(path);
  }
  platform::Status RemoveEmptyDirectory(std::string_view path) override {
    Require(path, "remove folder");
    return inner_->RemoveEmptyDirectory(path);
  }
  platform::Status Unlink(std::string_view path) override {
    Require(path, "delete");
    return inner_->Unlink(path);
  }
  platform::Status Copy(std::string_view source, std::string_view target,
                        bool fail_if_exists) override {
    Require(target, "copy to");
    return inner_->Copy(source, target, fail_if_exists);
  }
  platform::Status Rename(std::string_view source, std::string_view target) override {
    Require(source, "rename");
    Require(target, "rename to");
    return inner_->Rename(source, target);
  }
  bool ProbeFile(std::string_view path) override { return inner_->ProbeFile(path); }
  std::optional<platform::FileStamp> Stamp(std::string_view path) override {
    return inner_->Stamp(path);
  }
  bool ListDirectory(std::string_view path,
                     const std::function<void(const platform::DirEntry&)>& visit) override {
    return inner_->ListDirectory(path, visit);
  }

 private:
  /// Aborts unless the path, as the backend will map it and with ".." and
  /// links resolved, is the folder or lies below it. A path the backend
  /// cannot map names nothing and is let through (the call will fail).
  void Require(std::string_view path, const char* what) const {
    std::optional<std::string> native = platform::posix::NativePath(path);
    if (!native) return;
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(*native, error);
    if (error) resolved = std::filesystem::path(*native).lexically_normal();
    auto [folder_end, unused] =
        std::mismatch(folder_.begin(), folder_.end(), resolved.begin(), resolved.end());
    if (folder_end == folder_.end()) return;
    std::fprintf(stderr, "escape: %s %s (%s) outside %s\n", what, std::string(path).c_str(),
                 resolved.c_str(), folder_.c_str());
    std::abort();
  }

  platform::FileSystem* inner_;
  std::filesystem::path folder_;
};

}  // namespace czarchive::fuzzing
