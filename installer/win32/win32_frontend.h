// The installer's windows: the front end of install.exe over the Win32 API.
//
// A thin room: each window procedure turns its messages into calls of the
// core's decisions (installer/dialogs.h) over a view of the real dialog, and
// the front end does what the port (installer/frontend.h) asks of a window,
// nothing more.
#pragma once

#include "installer/frontend.h"
#include "platform/win32/windows_support.h"

namespace installer::win32 {

class TWin32FrontEnd : public TFrontEnd {
 public:
  explicit TWin32FrontEnd(HINSTANCE instance) : instance_(instance) {}

  void CreateMainWindow() override;
  void DestroyMainWindow() override;
  int RunDialog(const TDialogEntry& entry, TInstallerContext& context) override;
  void OpenProgress(std::string_view caption) override;
  void SetProgressRange(uint16_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  TPumpResult PumpMessages() override;
  void CloseProgress() override;
  void Pause(uint32_t milliseconds) override;

 private:
  HINSTANCE instance_;
  HWND main_ = nullptr;
  HWND progress_ = nullptr;
  /// The message record the pump shares across calls: the last message it
  /// removed (WM_QUIT stays in it).
  MSG record_ = {};
};

/// The window procedures, by the names the templates' code knows them.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK LicenceDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FolderDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
/// The folder browser's callback: centres it and preselects the folder
/// passed as its data.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lparam, LPARAM data);

}  // namespace installer::win32
