// Test doubles for the platform services: a message box that records what it
// was asked and answers from a script, and a file system that wraps another
// one and fails chosen operations (a locked file, a full disk, a failed copy).
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

struct ShownMessage {
  WindowHandle owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

/// Records every message box; answers from a queue, then with the first
/// button of the box (IDOK or IDYES).
class RecordingUserInterface : public UserInterface {
 public:
  int ShowMessage(WindowHandle owner, std::string_view text,
                  std::string_view caption, unsigned flags) override {
    shown.push_back({owner, std::string(text), std::string(caption), flags});
    if (!answers.empty()) {
      int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return (flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
  }
  std::vector<ShownMessage> shown;
  std::deque<int> answers;
};

/// The operations FaultyFileSystem can be told to fail.
enum class Op {
  kOpen,
  kSetAttributes,
  kMakeDirectory,
  kRemoveEmptyDirectory,
  kUnlink,
  kCopy,
  kWrite,
  kRename,
};

/// Passes every call to an inner file system, except that an operation on a
/// path listed in `fail` returns the status given there. Write failures apply
/// to files opened through this wrapper.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem* inner) : inner_(inner) {}

  /// Makes `op` on `path` fail with `status`, `times` times (-1: always).
  void Fail(Op op, std::string path, Status status = Status::kFailed, int times = -1) {
    rules_.push_back({op, std::move(path), status, times});
  }
  /// Every call made, as "Op path", in order.
  std::vector<std::string> calls;

  std::unique_ptr<File> Open(std::string_view path, OpenMode mode, Status* status) override;
  std::optional<uint32_t> Attributes(std::string_view path) override {
    return inner_->Attributes(path);
  }
  Status SetAttributes(std::string_view path, uint32_t attributes) override;
  Status MakeDirectory(std::string_view path) override;
  Status RemoveEmptyDirectory(std::string_view path) override;
  Status Unlink(std::string_view path) override;
  Status Copy(std::string_view source, std::string_view target, bool fail_if_exists) override;
  /// A rule on the source path fails the rename.
  Status Rename(std::string_view source, std::string_view target) override;
  bool ProbeFile(std::string_view path) override { return inner_->ProbeFile(path); }
  std::optional<FileStamp> Stamp(std::string_view path) override { return inner_->Stamp(path); }
  bool ListDirectory(std::string_view path,
                     const std::function<void(const DirEntry&)>& visit) override {
    return inner_->ListDirectory(path, visit);
  }

 private:
  struct Rule {
    Op op;
    std::string path;
    Status status;
    int times;
  };
  /// The status a matching rule imposes, or Ok; counts the rule down.
  Status Check(Op op, std::string_view path, const char* name);

  FileSystem* inner_;
  std::vector<Rule> rules_;
};

/// Passes every call to an inner system, except for what a test sets: the
/// program path, the temporary and Windows folders, the tick count; records
/// what is written to standard error and every process started (answering
/// with `process_result` instead of starting it).
class ScriptedSystem : public System {
 public:
  explicit ScriptedSystem(System* inner) : inner_(inner) {}

  std::optional<std::string> program_path, temp_path, windows_directory;
  std::optional<uint32_t> tick_count;
  /// Mutexes of this process only (held in `mutexes`), so that tests running
  /// at the same time do not meet each other's; otherwise the inner system's.
  bool local_mutexes = false;
  std::multiset<std::string> mutexes;
  std::string standard_error;
  std::vector<std::string> processes;
  int process_result = 0;

  std::string TempPath() override { return temp_path ? *temp_path : inner_->TempPath(); }
  std::string ProgramPath() override {
    return program_path ? *program_path : inner_->ProgramPath();
  }
  uint32_t TickCount() override { return tick_count ? *tick_count : inner_->TickCount(); }
  std::optional<FileTime> LocalToUtc(const SystemTime& local) override {
    return inner_->LocalToUtc(local);
  }
  std::unique_ptr<NamedMutex> CreateNamedMutex(std::string_view name,
                                               bool* already_existed) override {
    if (!local_mutexes) return inner_->CreateNamedMutex(name, already_existed);
    class Held : public NamedMutex {
     public:
      Held(std::multiset<std::string>& set, std::string name)
          : set_(set), it_(set.insert(std::move(name))) {}
      ~Held() override { set_.erase(it_); }

     private:
      std::multiset<std::string>& set_;
      std::multiset<std::string>::iterator it_;
    };
    if (already_existed) *already_existed = mutexes.count(std::string(name)) > 0;
    return std::make_unique<Held>(mutexes, std::string(name));
  }
  int RunProcess(std::string_view command_line, int, bool) override {
    processes.emplace_back(command_line);
    return process_result;
  }
  bool TextEqual(std::string_view a, std::string_view b) override {
    return inner_->TextEqual(a, b);
  }
  std::string LowerAnsi(std::string_view text) override { return inner_->LowerAnsi(text); }
  std::u16string AnsiToWide(std::string_view text) override { return inner_->AnsiToWide(text); }
  std::string WideToAnsi(std::u16string_view text) override { return inner_->WideToAnsi(text); }
  std::string WindowsDirectory() override {
    return windows_directory ? *windows_directory : inner_->WindowsDirectory();
  }
  void WriteStandardError(std::string_view text) override { standard_error += text; }

 private:
  System* inner_;
};

/// A desktop of made-up top-level windows. Each window answers messages
/// through its own function; every message sent is recorded together with
/// the bytes of the named block as they were at that moment.
class FakeDesktop : public Desktop {
 public:
  struct Window {
    std::string class_name;
    std::string title;
    /// The answer to a message; null answers 0.
    std::function<intptr_t(uint32_t message)> answer;
    /// Reading its class or title fails.
    bool unreadable = false;
    /// It hangs: no message it is sent gets an answer.
    bool hung = false;
  };
  struct Sent {
    WindowHandle window;
    uint32_t message;
    std::string block;  // the named block's bytes while the message was handled
  };

  /// Adds a window; its handle is its position from 1.
  WindowHandle AddWindow(Window window) {
    windows.push_back(std::move(window));
    return windows.size();
  }
  /// Adds a window of the host application answering `reply` to every message.
  WindowHandle AddHostWindow(intptr_t reply);

  std::unique_ptr<SharedBlock> PublishBlock(std::string_view name, std::string_view bytes,
                                            uint32_t size) override;
  void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
  std::optional<std::string> WindowClassName(WindowHandle window) override;
  std::optional<std::string> WindowTitle(WindowHandle window) override;
  std::optional<intptr_t> SendToWindow(WindowHandle window, uint32_t message) override;

  std::vector<Window> windows;
  std::vector<Sent> sent;
  /// PublishBlock fails while set.
  bool fail_publish = false;
  /// Blocks published so far, and how many of them are still alive.
  int published = 0;
  int alive = 0;
  /// The name and the bytes (size given) of the last block published.
  std::string block_name;
  std::string block;

 private:
  class Block;
};

}  // namespace platform::testing
