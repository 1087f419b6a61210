#include "platform/testing/fakes.h"

namespace platform::testing {
namespace {

/// A file whose writes fail once the wrapper says so.
class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, Status write_status)
      : inner_(std::move(inner)), write_status_(write_status) {}
  int64_t Read(void* buffer, size_t n) override { return inner_->Read(buffer, n); }
  bool Write(const void* buffer, size_t n) override {
    return write_status_ == Status::Ok && inner_->Write(buffer, n);
  }
  bool Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }
  int64_t Tell() override { return inner_->Tell(); }
  int64_t Size() override { return inner_->Size(); }
  bool Truncate() override { return inner_->Truncate(); }
  bool GetTimes(FileTime* c, FileTime* a, FileTime* w) override { return inner_->GetTimes(c, a, w); }
  bool SetTimes(const FileTime* c, const FileTime* a, const FileTime* w) override {
    return inner_->SetTimes(c, a, w);
  }
  std::optional<FileStamp> Stamp() override { return inner_->Stamp(); }

 private:
  std::unique_ptr<File> inner_;
  Status write_status_;
};

}  // namespace

Status FaultyFileSystem::Check(Op op, std::string_view path, const char* name) {
  calls.push_back(std::string(name) + " " + std::string(path));
  for (Rule& rule : rules_) {
    if (rule.op != op || rule.path != path || rule.times == 0) continue;
    if (rule.times > 0) --rule.times;
    return rule.status;
  }
  return Status::Ok;
}

std::unique_ptr<File> FaultyFileSystem::Open(std::string_view path, OpenMode mode, Status* status) {
  if (Status s = Check(Op::Open, path, "Open"); s != Status::Ok) {
    if (status) *status = s;
    return nullptr;
  }
  std::unique_ptr<File> file = inner_->Open(path, mode, status);
  if (!file) return nullptr;
  Status write_status = Status::Ok;
  for (Rule& rule : rules_) {
    if (rule.op == Op::Write && rule.path == path && rule.times != 0) {
      if (rule.times > 0) --rule.times;
      write_status = rule.status;
      break;
    }
  }
  return std::make_unique<FaultyFile>(std::move(file), write_status);
}

Status FaultyFileSystem::SetAttributes(std::string_view path, uint32_t attributes) {
  Status s = Check(Op::SetAttributes, path, "SetAttributes");
  return s != Status::Ok ? s : inner_->SetAttributes(path, attributes);
}

Status FaultyFileSystem::MakeDirectory(std::string_view path) {
  Status s = Check(Op::MakeDirectory, path, "MakeDirectory");
  return s != Status::Ok ? s : inner_->MakeDirectory(path);
}

Status FaultyFileSystem::RemoveEmptyDirectory(std::string_view path) {
  Status s = Check(Op::RemoveEmptyDirectory, path, "RemoveEmptyDirectory");
  return s != Status::Ok ? s : inner_->RemoveEmptyDirectory(path);
}

Status FaultyFileSystem::Unlink(std::string_view path) {
  Status s = Check(Op::Unlink, path, "Unlink");
  return s != Status::Ok ? s : inner_->Unlink(path);
}

Status FaultyFileSystem::Copy(std::string_view source, std::string_view target, bool fail_if_exists) {
  Status s = Check(Op::Copy, target, "Copy");
  return s != Status::Ok ? s : inner_->Copy(source, target, fail_if_exists);
}

}  // namespace platform::testing
