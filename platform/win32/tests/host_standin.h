// The host stand-in (host_standin.exe) as a test uses it: started with a log
// file and an answer file of the test's own folder, awaited until its window
// exists, told what to answer, read back and closed.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/tests/ui_driver.h"

namespace wintest {

class HostStandIn {
 public:
  /// Starts the stand-in with its files in `folder` (a UTF-16 path ending
  /// with a backslash) and waits for its window. `answer` is what it replies
  /// to "is the character running?" until SetAnswer changes it. Check Ready().
  HostStandIn(const std::wstring& folder, int answer = 0, const std::wstring& title = L"");
  /// Closes the window and waits for the stand-in to end.
  ~HostStandIn();
  HostStandIn(const HostStandIn&) = delete;
  HostStandIn& operator=(const HostStandIn&) = delete;

  bool Ready() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  void SetAnswer(int answer) const;
  /// The lines logged so far, e.g. "1032 AB|CD-01".
  std::vector<std::string> Log() const;
  /// Sends WM_CLOSE and waits for the exit code (nullopt: still running).
  std::optional<DWORD> Stop();

 private:
  std::wstring log_, answer_;
  ui::Process process_;
  HWND window_ = nullptr;
};

/// The stand-in's path, which the build gives the test program.
std::wstring HostStandInPath();

}  // namespace wintest
