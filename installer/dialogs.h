// The dialog sequence before the extraction run: which dialogs the setup
// file's Dialogs option asks for, the licence text, and what the licence and
// folder dialogs decide on each message (over the views of frontend.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "installer/frontend.h"

namespace installer {

struct TInstallerContext;  // installer/state.h

/// Which dialog procedure an entry runs; kNone marks an empty slot.
enum class TDialogKind : int32_t { kNone = 0, kLicence = 1, kFolder = 2 };

/// A dialog's preparation step, given the run's context and the working
/// folder; its result is not examined.
using TPrepareRoutine = int32_t (*)(TInstallerContext& context, std::string_view work_dir);

/// One known dialog.
struct TDialogEntry {
  /// The name used in the Dialogs option, NUL-terminated.
  char Name[51];
  /// The dialog procedure to run (the front end maps it to its own).
  TDialogKind Kind;
  TPrepareRoutine Prepare;
  /// The dialog template: 2 licence, 3 folder.
  int32_t TemplateId;
};

inline constexpr int kDialogSlots = 11;
inline constexpr int32_t kLicenceTemplate = 2;
inline constexpr int32_t kFolderTemplate = 3;
inline constexpr int32_t kProgressTemplate = 5;

/// Control ids of the templates.
inline constexpr int kIdAgree = 101, kIdLicenceText = 102, kIdDisagree = 103;
inline constexpr int kIdBrowse = 106, kIdFolderOk = 102, kIdFolderCancel = 103,
                     kIdFolderEdit = 1004;
inline constexpr int kIdProgressBar = 150;
/// The most bytes of the folder field the folder dialog takes (what a
/// 261-byte buffer read with a count of 260 holds); a longer text is cut
/// before it, never inside a double-byte character (CutToBytes).
inline constexpr size_t kMaxFolderText = 259;
/// The EN_VSCROLL notification.
inline constexpr uint16_t kEnVScroll = 0x0602;

/// The two known dialogs, searched in this order.
extern const std::array<TDialogEntry, 2> KnownDialogs;

/// Builds the context's DialogSequence from Dialogs of the current profile
/// section (the setup file's [options]) and runs each chosen dialog's
/// preparation. Leaves the profile at [LICENSEAGREE] when that dialog is
/// listed. Always 1.
int BuildDialogList(TInstallerContext& context, std::string_view setup_path,
                    std::string_view work_dir);

/// Shows the context's sequence through the front end: 6 when it is empty or
/// every dialog ended with 6; 7 when the first ended otherwise; else the
/// result of the dialog that ended it.
int RunDialogs(TInstallerContext& context, TFrontEnd& front);

/// Reads [LICENSEAGREE] Text from the current profile section and loads that
/// file (its bare name, from the working folder) into the context's
/// LicenceText, up to its first zero byte. 1 when a text was loaded, else 0.
int32_t LoadLicenceText(TInstallerContext& context, std::string_view work_dir);
/// The folder dialog's preparation: nothing; 1.
int32_t PrepareFolderSelect(TInstallerContext& context, std::string_view work_dir);

/// The root of the Windows folder's drive: its first three characters
/// ("C:\").
std::string GetSystemDriveRoot();

/// Whether a text scrolled to `position` (its first line shown), showing
/// `page` lines at a time, shows its line `maximum` last: position + page - 1
/// == maximum exactly, in wrapping 32-bit arithmetic (a position past that
/// does not count). The views' EndOfLicenceShown is this test on the
/// licence text's scroll position.
bool LastPageShown(int32_t position, uint32_t page, int32_t maximum);

/// Enables agreement when the end of the licence is shown.
void UpdateAgreeButton(TLicenceView& view);

/// What the licence dialog does. Each call returns what the dialog
/// procedure returns for that message; messages without a call return FALSE.
class TLicenceDialog {
 public:
  TLicenceDialog(TLicenceView& view, TInstallerContext& context)
      : view_(view), context_(context) {}
  /// WM_INITDIALOG: centres, comes to the front, takes the context's
  /// LicenceText into the view (emptying the holder), sets the caption to
  /// AppName, focuses the text and tests whether its end is shown. FALSE.
  bool OnInitDialog();
  /// WM_ACTIVATE: focuses the text. TRUE.
  bool OnActivate();
  /// WM_SETCURSOR: tests whether the end of the licence is shown. FALSE.
  bool OnSetCursor();
  /// WM_COMMAND: id and notification from wParam. Agree (101) ends with 6,
  /// disagree (103) with 2; EN_VSCROLL (the licence text scrolled) tests
  /// whether its end is shown.
  bool OnCommand(int id, uint16_t notification);
  /// WM_SYSCOMMAND with SC_CLOSE: ends with 2. TRUE.
  bool OnClose();
  /// WM_DESTROY: EndDialog with 0. TRUE.
  bool OnDestroy();

 private:
  TLicenceView& view_;
  TInstallerContext& context_;
};

/// What the folder dialog does; calls return the procedure's result.
class TFolderDialog {
 public:
  /// Acts on the context's InstallOptions.InstallDir.
  TFolderDialog(TFolderView& view, TInstallerContext& context)
      : view_(view), context_(context) {}
  /// WM_INITDIALOG: an empty InstallDir becomes the system drive's root and
  /// "Program Files\"; centres; shows InstallDir without its last backslash
  /// (FileDirNoSlash). TRUE.
  bool OnInitDialog();
  /// WM_ACTIVATE: focuses the edit box. FALSE.
  bool OnActivate();
  /// WM_COMMAND. OK (102): a non-empty typed text naming a folder becomes
  /// InstallDir exactly as typed and the dialog ends with 6; otherwise the
  /// error box texts::kBadFolder and the dialog stays. Cancel (103) ends with
  /// 2. Browse (106) offers the folder browser and puts a chosen folder into
  /// the edit box.
  bool OnCommand(int id, uint16_t notification);
  /// WM_SYSCOMMAND with SC_CLOSE: ends with 2. FALSE.
  bool OnClose();

 private:
  TFolderView& view_;
  TInstallerContext& context_;
};

}  // namespace installer
