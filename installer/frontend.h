// The installer's front-end port: everything that is a window.
//
// The platform-free core (installer/*.cc) decides what happens; a front end
// shows it. Three front ends implement this port:
//  - installer/win32/  real windows (the Windows program install.exe);
//  - installer/console/ the terminal (the native Linux program install);
//  - the tests' fake, which records the calls and answers from a script.
//
// The core calls the front end through one process-wide pointer (SetFrontEnd,
// Front). Message boxes are not part of the port: they go through the
// utility library (ShowError, AskUser) to platform::UserInterface, owned by
// the main window the front end created.
//
// Dialog decisions live in the core too: TLicenceDialog and TFolderDialog
// (installer/dialogs.h) hold what the licence and folder dialogs do on each
// message, over the small views declared below. A front end's dialog
// procedure only turns its window messages into calls of those decisions and
// returns what they return.
//
// Every call is made on the installer's one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace installer {

using platform::WindowHandle;

struct TDialogEntry;  // installer/dialogs.h

/// What one call of TFrontEnd::PumpMessages met. It plays the part of the
/// message record the extraction run shares with its pump: the record holds
/// the last message removed and is unchanged when there was none.
enum class TPumpResult {
  /// No message was pending: the record is unchanged.
  kNothing,
  /// Messages were removed and dispatched; the last one was not the quit
  /// message.
  kDispatched,
  /// The quit message (WM_QUIT) was removed; the pump stopped there.
  kQuit,
};

/// The state of a vertical scroll bar: the fields of a SCROLLINFO filled by
/// GetScrollInfo(control, SB_VERT) with cbSize 28 and fMask SIF_ALL. All zero
/// when the call fails.
struct TScrollState {
  int32_t nMin = 0;
  int32_t nMax = 0;
  uint32_t nPage = 0;
  int32_t nPos = 0;
  int32_t nTrackPos = 0;
};

/// The licence dialog (template 2) as its decisions see it.
class TLicenceView {
 public:
  virtual ~TLicenceView() = default;
  /// CenterWindow(dialog) (utility library: centred on the screen).
  virtual void CenterOnScreen() = 0;
  /// SetForegroundWindow(dialog).
  virtual void BringToFront() = 0;
  /// SetDlgItemTextA(dialog, 102, text): the licence text into the edit box.
  virtual void SetLicenceText(std::string_view text) = 0;
  /// SetWindowTextA(dialog, text): the caption.
  virtual void SetCaption(std::string_view text) = 0;
  /// SetFocus on the edit box 102.
  virtual void FocusLicenceText() = 0;
  /// The edit box 102 (GetDlgItem(dialog, 102)).
  virtual WindowHandle LicenceTextControl() = 0;
  /// GetScrollInfo(control, SB_VERT, SIF_ALL) of the given control.
  virtual TScrollState VerticalScroll(WindowHandle control) = 0;
  /// EnableWindow(GetDlgItem(dialog, 101), TRUE): the agree button.
  virtual void EnableAgree() = 0;
  /// EndDialog(dialog, result).
  virtual void End(int result) = 0;
};

/// The folder dialog (template 3) as its decisions see it.
class TFolderView {
 public:
  virtual ~TFolderView() = default;
  /// CenterWindow(dialog).
  virtual void CenterOnScreen() = 0;
  /// SetForegroundWindow(dialog).
  virtual void BringToFront() = 0;
  /// SetWindowTextA(edit 1004, text).
  virtual void SetFolderText(std::string_view text) = 0;
  /// GetWindowTextA(edit 1004) into a 261-byte buffer with count 260: at
  /// most 259 bytes of the text.
  virtual std::string FolderText() = 0;
  /// SetFocus on the edit box 1004.
  virtual void FocusFolderText() = 0;
  /// The caret behind the last character: n = EM_LINELENGTH(0, 0), then
  /// EM_SETSEL(n, n) to the edit box.
  virtual void CaretToEnd() = 0;
  /// BrowseForInstallFolder: the folder browser (SHBrowseForFolderA) owned by
  /// the main window, titled texts::kBrowseTitle, file-system folders only,
  /// centred and preselecting `initial` once it is up. True when a folder
  /// was chosen; `chosen` then holds its full path (at most 260 bytes).
  virtual bool BrowseForFolder(std::string_view initial, std::string& chosen) = 0;
  /// EndDialog(dialog, result).
  virtual void End(int result) = 0;
};

/// Everything the installer's run shows in windows, apart from message boxes.
class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;

  /// CreateMainWindow: registers the class "TCharacterInstaller" (CS_HREDRAW
  /// | CS_VREDRAW, icon 1, arrow cursor, black brush) and creates the hidden
  /// main window: title texts::kMainWindowTitle, WS_POPUP | WS_SYSMENU, at
  /// (0, 0), size 0 x 0, no owner; ShowWindow(SW_SHOWNORMAL), UpdateWindow,
  /// SetForegroundWindow. Its procedure answers WM_CREATE and WM_ACTIVATE
  /// with 0 and posts the quit message on WM_DESTROY. Returns its handle
  /// (which becomes the message owner); a front end without windows returns
  /// any value, 0 included.
  virtual WindowHandle CreateMainWindow() = 0;

  /// DestroyWindow(main window). The quit message this posts is met by the
  /// next PumpMessages. Called by InstallerTeardown only, also when the
  /// window is gone already (closed during the extraction run).
  virtual void DestroyMainWindow() = 0;

  /// Runs one dialog of the sequence, modal to the main window:
  /// DialogBoxParamA(instance, MAKEINTRESOURCE(entry.TemplateId), main
  /// window, the procedure of entry.Kind, 0). The procedure feeds its
  /// messages to a TLicenceDialog or TFolderDialog (installer/dialogs.h)
  /// over a view of the dialog. Returns the dialog's result: 6 accepted, 2
  /// refused or cancelled, 0 destroyed (or -1 when it could not be shown).
  virtual int RunDialog(const TDialogEntry& entry) = 0;

  /// Opens the progress window: dialog 5, modeless, owned by the main
  /// window, centred, brought to the front, with `caption` as its caption
  /// (the quoted display name, a space and texts::kInstalling). A close
  /// command (SC_CLOSE) only hides it; the run goes on.
  virtual void OpenProgress(std::string_view caption) = 0;
  /// PBM_SETRANGE to the bar (id 150): 0 ... maximum.
  virtual void SetProgressRange(uint16_t maximum) = 0;
  /// PBM_SETPOS to the bar.
  virtual void SetProgressPosition(int32_t position) = 0;
  /// Dispatches pending messages: while PeekMessageA(PM_REMOVE) removes a
  /// message: WM_QUIT stops the pump (kQuit); else IsDialogMessageA for the
  /// progress window while it exists, otherwise TranslateMessage and
  /// DispatchMessageA. Called between archive entries only.
  virtual TPumpResult PumpMessages() = 0;
  /// DestroyWindow(progress window).
  virtual void CloseProgress() = 0;

  /// Sleep(milliseconds) with the windows as they are (the full bar seen).
  virtual void Pause(uint32_t milliseconds) = 0;

  /// Shows a text file after a successful install and returns when the
  /// person is done with it. The default runs Notepad and waits for it
  /// (ShowInNotepad, installer/sequence.h); a front end without Notepad
  /// shows the file its own way.
  virtual void ShowTextFile(std::string_view path);

  /// A line of the run's own for the person or the log, not a message box:
  /// what was restored after a failed install. The windowed program has no
  /// place for it and drops it (the default); the console prints it, the
  /// silent run logs it.
  virtual void Note(std::string_view text);
};

/// Sets the front end the core calls (not owned; null for none); returns the
/// one set before.
TFrontEnd* SetFrontEnd(TFrontEnd* front_end);
/// The front end set; never called without one.
TFrontEnd& Front();

}  // namespace installer
