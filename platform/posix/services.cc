// The services of the POSIX backend, one instance each for the process.
#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/desktop.h"
#include "platform/posix/file_system.h"
#include "platform/posix/registry.h"
#include "platform/posix/shell.h"
#include "platform/posix/system.h"

namespace platform {

Services RealServices() {
  static posix::PosixFileSystem fs;
  static posix::PosixRegistry registry;
  static posix::ConsoleUserInterface ui;
  static posix::PosixShell shell;
  static posix::PosixSystem system;
  static posix::PosixDesktop desktop;
  return {&fs, &registry, &ui, &shell, &system, &desktop};
}

}  // namespace platform
