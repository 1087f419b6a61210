// Temporary folder, program path, clock, local time, named mutexes,
// processes and the locale's text operations, through the wide calls: texts
// cross in code page 932, converted exactly, whatever the system's ANSI code
// page is.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32System : public System {
 public:
  /// GetTempPathW, at whatever length it has; empty when it fails or the
  /// path has no exact code-page-932 form.
  std::string TempPath() override;
  /// GetModuleFileNameW of the program, never cut; empty as TempPath.
  std::string ProgramPath() override;
  uint32_t TickCount() override;
  std::optional<FileTime> LocalToUtc(const SystemTime& local) override;
  /// CreateMutexW(no security attributes, not owned, name); the process
  /// holds the mutex by its open handle until the object is destroyed.
  std::unique_ptr<NamedMutex> CreateNamedMutex(std::string_view name,
                                               bool* already_existed) override;
  /// CreateProcessW with no application name, no inheritance and no creation
  /// flags, show_cmd given through the start-up information; a batch file is
  /// run by the command interpreter, as WinExec runs it. Waiting is
  /// WaitForSingleObject without a time-out, then GetExitCodeProcess.
  int RunProcess(std::string_view command_line, int show_cmd, bool wait) override;
  bool TextEqual(std::string_view a, std::string_view b) override;
  std::string LowerAnsi(std::string_view text) override;
  std::u16string AnsiToWide(std::string_view text) override;
  std::string WideToAnsi(std::u16string_view text) override;
  /// GetWindowsDirectoryW; empty as TempPath.
  std::string WindowsDirectory() override;
  /// WriteFile to GetStdHandle(STD_ERROR_HANDLE), the code-page-932 bytes as
  /// they are. A GUI program started without a standard error (a null or
  /// invalid handle) writes nothing.
  void WriteStandardError(std::string_view text) override;
};

}  // namespace platform::win32
