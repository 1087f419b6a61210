// The services of the POSIX backend, one instance each for the process.
#include "platform/platform.h"
#include "platform/posix/file_system.h"
#include "platform/posix/registry.h"
#include "platform/posix/system.h"

namespace platform {
namespace {

class NoUserInterface : public UserInterface {
 public:
  int ShowMessage(WindowHandle, std::string_view, std::string_view, unsigned flags) override {
    return (flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
  }
};

class NoShell : public Shell {
 public:
  void Initialize() override {}
  void Uninitialize() override {}
  std::string ProgramsFolder() override { return ""; }
  bool CreateShortcut(const TShortcutSetting&) override { return false; }
};

}  // namespace

Services RealServices() {
  static posix::PosixFileSystem fs;
  static posix::PosixRegistry registry;
  static NoUserInterface ui;
  static NoShell shell;
  static posix::PosixSystem system;
  return {&fs, &registry, &ui, &shell, &system};
}

}  // namespace platform
