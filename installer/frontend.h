// The installer's front-end port: what the run shows, apart from message
// boxes.
//
// The platform-free core (installer/*.cc) decides what happens; a front end
// shows it. Three front ends implement this port:
//  - installer/win32/  real windows (the Windows program install.exe);
//  - installer/console/ the terminal (the native Linux program install);
//  - the tests' fake, which records the calls and answers from a script.
//
// The program's entry makes its front end and hands it to InstallerMain,
// which hands it on to the routines that show anything. Message boxes are
// not part of the port: they go through the utility library (ShowError,
// AskUser) to platform::UserInterface, owned by the main window the front
// end made.
//
// Dialog decisions live in the core too: TLicenceDialog and TFolderDialog
// (installer/dialogs.h) hold what the licence and folder dialogs do on each
// event, over the small views declared below. A front end only turns what
// the person does into calls of those decisions and carries out what the
// views are asked.
//
// Every call is made on the installer's one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace installer {

struct TDialogEntry;       // installer/dialogs.h
struct TInstallerContext;  // installer/state.h

/// What one call of TFrontEnd::PumpMessages met. The run keeps what the last
/// call that met anything met: kQuit there ends the run between entries.
enum class TPumpResult {
  /// Nothing was pending.
  kNothing,
  /// Events were handled; none asked the program to end.
  kDispatched,
  /// The program was asked to end (its main window was closed, or the
  /// person interrupted it); the pump stopped there.
  kQuit,
};

/// The licence dialog as its decisions see it.
class TLicenceView {
 public:
  virtual ~TLicenceView() = default;
  /// Shows the dialog in the middle of the screen.
  virtual void Present() = 0;
  /// Makes the dialog the one in front, the one the person works in.
  virtual void BringToFront() = 0;
  /// Shows the licence text, from its start.
  virtual void ShowLicence(std::string_view text) = 0;
  /// The dialog's title.
  virtual void SetCaption(std::string_view text) = 0;
  /// Gives the licence text the keyboard focus.
  virtual void FocusLicence() = 0;
  /// True when the licence's last page is what is shown now (see
  /// LastPageShown, installer/dialogs.h).
  virtual bool EndOfLicenceShown() = 0;
  /// Lets the person agree: the agree choice becomes available.
  virtual void EnableAgreement() = 0;
  /// Ends the dialog with `result`.
  virtual void End(int result) = 0;
};

/// The folder dialog as its decisions see it.
class TFolderView {
 public:
  virtual ~TFolderView() = default;
  /// Shows the dialog in the middle of the screen.
  virtual void Present() = 0;
  /// Makes the dialog the one in front, the one the person works in.
  virtual void BringToFront() = 0;
  /// Puts `text` into the folder field.
  virtual void ShowFolder(std::string_view text) = 0;
  /// The folder field's text as the person left it: at most kMaxFolderText
  /// bytes (installer/dialogs.h), cut by CutToBytes; empty for a text the
  /// code page cannot hold.
  virtual std::string TypedFolder() = 0;
  /// Gives the folder field the keyboard focus.
  virtual void FocusFolder() = 0;
  /// Puts a folder chosen with ChooseFolder into the field, gives the field
  /// the focus and places the caret behind its last character.
  virtual void ShowChosenFolder(std::string_view text) = 0;
  /// Lets the person pick a folder of the file system, starting at
  /// `initial`: its full path (at most 260 bytes), or nullopt when none was
  /// picked or the front end has no way of picking.
  virtual std::optional<std::string> ChooseFolder(std::string_view initial) = 0;
  /// Ends the dialog with `result`.
  virtual void End(int result) = 0;
};

/// Everything the installer's run shows, apart from message boxes.
class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;

  /// Makes the program's main window: hidden, titled
  /// texts::kMainWindowTitle, and from now on the owner of every dialog and
  /// message box (the front end makes it the message owner). A front end
  /// without windows makes nothing.
  virtual void CreateMainWindow() = 0;

  /// Removes the main window: the next PumpMessages then meets kQuit.
  /// Called by InstallerTeardown only, also when the window is gone already
  /// (closed during the extraction run).
  virtual void DestroyMainWindow() = 0;

  /// Runs one dialog of the sequence until it ends, in front of the main
  /// window: the licence dialog or the folder dialog, as entry.Kind says.
  /// What the person does goes to a TLicenceDialog or TFolderDialog
  /// (installer/dialogs.h) over a view of the dialog and the run's
  /// `context`. Returns the dialog's result: 6 accepted, 2 refused or
  /// cancelled, 0 destroyed (or -1 when it could not be shown).
  virtual int RunDialog(const TDialogEntry& entry, TInstallerContext& context) = 0;

  /// Opens the progress window in front of the main window, with `caption`
  /// as its title (the quoted display name, a space and texts::kInstalling).
  /// Closing it only hides it; the run goes on.
  virtual void OpenProgress(std::string_view caption) = 0;
  /// The bar's range: 0 ... maximum.
  virtual void SetProgressRange(uint16_t maximum) = 0;
  /// The bar's position.
  virtual void SetProgressPosition(int32_t position) = 0;
  /// Handles what is pending (the person's clicks, repaints, a close of the
  /// main window) and reports what it met. Called between archive entries
  /// only.
  virtual TPumpResult PumpMessages() = 0;
  /// Removes the progress window.
  virtual void CloseProgress() = 0;

  /// Waits `milliseconds` with the windows as they are (the full bar seen).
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

}  // namespace installer
