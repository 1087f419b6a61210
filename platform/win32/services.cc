// The services of the Win32 backend, one instance each for the process.
#include "platform/platform.h"
#include "platform/win32/desktop.h"
#include "platform/win32/file_system.h"
#include "platform/win32/registry.h"
#include "platform/win32/shell.h"
#include "platform/win32/system.h"
#include "platform/win32/user_interface.h"

namespace platform {

Services RealServices() {
  static win32::Win32FileSystem fs;
  static win32::Win32Registry registry;
  static win32::Win32UserInterface ui;
  static win32::Win32Shell shell;
  static win32::Win32System system;
  static win32::Win32Desktop desktop;
  return {&fs, &registry, &ui, &shell, &system, &desktop};
}

}  // namespace platform
