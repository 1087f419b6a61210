/*
 * Test doubles. FaultyFileSystem wraps another file system, records every checked call, and fails
 * chosen operations on chosen paths according to its rules. FaultyFile carries a write outcome
 * fixed when the file was opened. FakeDesktop simulates top-level windows and a shared block,
 * counting how many blocks are still alive.
 */
#include "platform/testing/fakes.h"

namespace platform::testing {
namespace {

/// A file whose writes fail once the wrapper says so.
class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, Status write_status)
      : inner_(std::move(inner)), write_status_(write_status) {}
  int64_t Read(void* buffer, size_t n) override { return inner_->Read(buffer, n); }
  // With a failing status, every write fails without reaching the inner file.
  bool Write(const void* buffer, size_t n) override {
    return write_status_ == Status::kOk && inner_->Write(buffer, n);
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
    // The first matching rule with uses left wins. A negative times never runs out; a positive one
    // counts down. For example, times 2 fails the next two matching calls, and later calls pass
    // through.
    if (rule.op != op || rule.path != path || rule.times == 0) continue;
    if (rule.times > 0) --rule.times;
    return rule.status;
  }
  return Status::kOk;
}

std::unique_ptr<File> FaultyFileSystem::Open(std::string_view path, OpenMode mode, Status* status) {
  // A matching open rule returns null with the rule's status and never touches the inner file
  // system.
  if (Status s = Check(Op::kOpen, path, "Open"); s != Status::kOk) {
    if (status) *status = s;
    return nullptr;
  }
  std::unique_ptr<File> file = inner_->Open(path, mode, status);
  if (!file) return nullptr;
  Status write_status = Status::kOk;
  // A write rule is used up once per Open, not once per write. With times 1, every write through
  // this one opened file fails, and files opened later are unaffected. Unlike the other
  // operations, write rules are not recorded in calls.
  for (Rule& rule : rules_) {
    if (rule.op == Op::kWrite && rule.path == path && rule.times != 0) {
      if (rule.times > 0) --rule.times;
      write_status = rule.status;
      break;
    }
  }
  return std::make_unique<FaultyFile>(std::move(file), write_status);
}

Status FaultyFileSystem::SetAttributes(std::string_view path, uint32_t attributes) {
  Status s = Check(Op::kSetAttributes, path, "SetAttributes");
  return s != Status::kOk ? s : inner_->SetAttributes(path, attributes);
}

Status FaultyFileSystem::MakeDirectory(std::string_view path) {
  Status s = Check(Op::kMakeDirectory, path, "MakeDirectory");
  return s != Status::kOk ? s : inner_->MakeDirectory(path);
}

Status FaultyFileSystem::RemoveEmptyDirectory(std::string_view path) {
  Status s = Check(Op::kRemoveEmptyDirectory, path, "RemoveEmptyDirectory");
  return s != Status::kOk ? s : inner_->RemoveEmptyDirectory(path);
}

Status FaultyFileSystem::Unlink(std::string_view path) {
  Status s = Check(Op::kUnlink, path, "Unlink");
  return s != Status::kOk ? s : inner_->Unlink(path);
}

Status FaultyFileSystem::Rename(std::string_view source, std::string_view target) {
  // Rename rules match the source path, while Copy rules match the target path.
  Status s = Check(Op::kRename, source, "Rename");
  return s != Status::kOk ? s : inner_->Rename(source, target);
}

Status FaultyFileSystem::Copy(std::string_view source, std::string_view target, bool fail_if_exists) {
  Status s = Check(Op::kCopy, target, "Copy");
  return s != Status::kOk ? s : inner_->Copy(source, target, fail_if_exists);
}

class FakeDesktop::Block : public SharedBlock {
 public:
  // The desktop must outlive every block it hands out, because the destructor writes through
  // owner_.
  explicit Block(FakeDesktop* owner) : owner_(owner) { ++owner_->alive; }
  ~Block() override { --owner_->alive; }

 private:
  FakeDesktop* owner_;
};

WindowHandle FakeDesktop::AddHostWindow(intptr_t reply) {
  // "TfmActWin", titled "オルベラデスク" in code page 932.
  return AddWindow({"TfmActWin", "\x83\x49\x83\x8b\x83\x78\x83\x89\x83\x66\x83\x58\x83\x4e",
                    [reply](uint32_t) { return reply; }});
}

std::unique_ptr<SharedBlock> FakeDesktop::PublishBlock(std::string_view name,
                                                       std::string_view bytes, uint32_t size) {
  // A size smaller than the bytes fails like fail_publish. Otherwise the bytes are padded with
  // NULs up to size: 3 bytes with size 8 get 5 trailing zeros.
  if (fail_publish || size < bytes.size()) return nullptr;
  ++published;
  block_name = std::string(name);
  block = std::string(bytes);
  block.resize(size, '\0');
  return std::make_unique<Block>(this);
}

void FakeDesktop::EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) {
  // Handles are the index plus one, so 0 is never given out and the accessors subtract one. at()
  // throws for a handle that has no window.
  for (size_t i = 0; i < windows.size(); ++i) visit(i + 1);
}

std::optional<std::string> FakeDesktop::WindowClassName(WindowHandle window) {
  const Window& w = windows.at(window - 1);
  if (w.unreadable) return std::nullopt;
  return w.class_name;
}

std::optional<std::string> FakeDesktop::WindowTitle(WindowHandle window) {
  const Window& w = windows.at(window - 1);
  if (w.unreadable) return std::nullopt;
  return w.title;
}

std::optional<intptr_t> FakeDesktop::SendToWindow(WindowHandle window, uint32_t message) {
  // The send is recorded even for a hung window. It records the block's contents while any block
  // is alive, and an empty string otherwise.
  sent.push_back({window, message, alive > 0 ? block : std::string()});
  const Window& w = windows.at(window - 1);
  if (w.hung) return std::nullopt;
  // A window with no answer function replies 0.
  return w.answer ? w.answer(message) : 0;
}

}  // namespace platform::testing
