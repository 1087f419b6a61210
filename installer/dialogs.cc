/*
 * Builds the dialog sequence from the setup file's Dialogs list and runs it through a front end.
 * It also loads the licence text and decides what the licence and folder dialogs do on each
 * message. BuildDialogList fills the context's fixed slots and runs each chosen entry's
 * preparation, so the licence text is loaded before any window exists. RunDialogs then hands the
 * slots to the front end in order until one answer is not 6. The dialog classes act only through
 * their view interfaces and the shared TInstallerContext, so a front end supplies the views and
 * calls the On* methods.
 */
#include "installer/dialogs.h"

#include <cstring>
#include <memory>

#include "installer/state.h"
#include "installer/startup.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"

namespace installer {
namespace {

constexpr int kIdYes = platform::kIdYes;
constexpr int kIdCancel = platform::kIdCancel;

/// Reads a whole open file; what was read before a read error is kept.
std::string ReadAll(platform::File& file) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const int64_t got = file.Read(buffer, sizeof buffer);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

// Names are matched exactly as written, with no case folding or trimming, and the first matching
// row wins.
const std::array<TDialogEntry, 2> KnownDialogs = {{
    {"LICENSEAGREE", TDialogKind::kLicence, &LoadLicenceText, kLicenceTemplate},
    {"FOLDERSELECT", TDialogKind::kFolder, &PrepareFolderSelect, kFolderTemplate},
}};

int BuildDialogList(TInstallerContext& context, std::string_view setup_path,
                    std::string_view work_dir) {
  std::array<TDialogEntry, kDialogSlots>& sequence = context.DialogSequence;
  // Zeroing every slot leaves Kind as kNone (0) in unused ones, and RunDialogs and SequenceNames
  // treat that as the end of the list.
  std::memset(sequence.data(), 0, sizeof sequence);
  size_t j = 0;
  const std::string dialogs = ProfileReadStr("Dialogs", "");
  for (int k = 0; k < kDialogSlots; ++k) {
    std::string field;
    // The first missing field ends the scan, and at most kDialogSlots fields are read, so a
    // twelfth name is never looked at.
    if (!NthField(field, dialogs, ",", k)) break;
    for (const TDialogEntry& row : KnownDialogs) {
      // An unknown or empty field takes no slot because j only advances on a match:
      // "x,,FOLDERSELECT" puts FOLDERSELECT in slot 0.
      if (field != std::string_view(row.Name)) continue;
      // Switching sections before Prepare lets LoadLicenceText read Text from [LICENSEAGREE];
      // later entries see that section too.
      if (std::string_view(row.Name) == "LICENSEAGREE") SelectProfile(setup_path, "LICENSEAGREE");
      sequence[j] = row;
      row.Prepare(context, work_dir);
      ++j;
      break;
    }
  }
  return 1;
}

int RunDialogs(TInstallerContext& context, TFrontEnd& front) {
  const std::array<TDialogEntry, kDialogSlots>& sequence = context.DialogSequence;
  if (sequence[0].Kind == TDialogKind::kNone) return kIdYes;
  int i = 0;
  int result = kIdYes;
  while (i < kDialogSlots && sequence[i].Kind != TDialogKind::kNone) {
    result = front.RunDialog(sequence[i], context);
    if (result != kIdYes) break;
    ++i;
  }
  // i stays 0 only when the first dialog ended otherwise, which gives 7; answers 6 then 2 stop at
  // i = 1 and return 2.
  return i == 0 ? platform::kIdNo : result;
}

int32_t LoadLicenceText(TInstallerContext& context, std::string_view work_dir) {
  // Cleared first, so any failure below leaves no text at all rather than a previous one.
  context.LicenceText.reset();
  // Only the bare file name is kept: "sub\license.txt" is opened as work_dir + "license.txt", so
  // work_dir must end with a separator.
  const std::string name = FileNameOf(ProfileReadStr("Text", ""));
  if (name.empty()) return 0;
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(std::string(work_dir) + name, platform::OpenMode::kReadShared);
  if (!file) return 0;
  std::string text = ReadAll(*file);
  // The dialog takes the text as a C string: up to its first zero byte.
  text.resize(std::strlen(text.c_str()));
  context.LicenceText = std::move(text);
  return 1;
}

int32_t PrepareFolderSelect(TInstallerContext&, std::string_view) { return 1; }

std::string GetSystemDriveRoot() {
  // Fewer than three characters yields the whole string.
  return platform::Current().system->WindowsDirectory().substr(0, 3);
}

bool LastPageShown(int32_t position, uint32_t page, int32_t maximum) {
  // The dialog's own arithmetic: 32-bit, wrapping.
  const uint32_t last_shown = static_cast<uint32_t>(position) + page - 1u;
  return last_shown == static_cast<uint32_t>(maximum);
}

void UpdateAgreeButton(TLicenceView& view) {
  // This only ever enables: a later scroll away from the end leaves agreement on.
  if (view.EndOfLicenceShown()) view.EnableAgreement();
}

bool TLicenceDialog::OnInitDialog() {
  view_.Present();
  view_.BringToFront();
  if (context_.LicenceText) {
    view_.ShowLicence(*context_.LicenceText);
    // Emptied once shown; with no text held, the view keeps whatever text it already had.
    context_.LicenceText.reset();
  }
  view_.SetCaption(context_.InstallOptions.AppName);
  view_.FocusLicence();
  // Tested after the text is in, so a licence short enough to fit one page enables agreement at
  // once.
  UpdateAgreeButton(view_);
  return false;
}

bool TLicenceDialog::OnActivate() {
  view_.FocusLicence();
  return true;
}

bool TLicenceDialog::OnSetCursor() {
  UpdateAgreeButton(view_);
  return false;
}

bool TLicenceDialog::OnCommand(int id, uint16_t notification) {
  // Notification 0 is a button click. Ids other than 101 and 103, such as Enter (1) or Escape (2),
  // return FALSE and do not end the dialog.
  if (notification == 0) {
    if (id == kIdAgree) {
      view_.End(kIdYes);
      return true;
    }
    if (id == kIdDisagree) {
      view_.End(kIdCancel);
      return true;
    }
    return false;
  }
  // Any other notification returns TRUE without acting.
  if (notification == kEnVScroll) UpdateAgreeButton(view_);
  return true;
}

bool TLicenceDialog::OnClose() {
  view_.End(kIdCancel);
  return true;
}

bool TLicenceDialog::OnDestroy() {
  view_.End(0);
  return true;
}

bool TFolderDialog::OnInitDialog() {
  TInstallOptions& o = context_.InstallOptions;
  // A folder that still holds a macro (the host application's folder is
  // not registered, or not in a form this program can use) is no folder:
  // the field stays empty for the user to fill.
  if (HoldsMacro(o.InstallDir))
    o.InstallDir.clear();
  else if (o.InstallDir.empty())
    o.InstallDir = GetSystemDriveRoot() + "Program Files\\";
  view_.Present();
  view_.ShowFolder(FileDirNoSlash(o.InstallDir));
  return true;
}

bool TFolderDialog::OnActivate() {
  view_.FocusFolder();
  return false;
}

bool TFolderDialog::OnCommand(int id, uint16_t notification) {
  if (notification != 0) return false;
  switch (id) {
    case kIdFolderOk: {
      const std::string text = view_.TypedFolder();
      // The emptiness check comes before the folder test, and the text is stored unaltered,
      // including any trailing backslash.
      if (!text.empty() && IsDirectory(text)) {
        context_.InstallOptions.InstallDir = text;
        view_.End(kIdYes);
      } else {
        ShowError(texts::kBadFolder);
        // The dialog does not end here, so the same field is shown again for another try.
        view_.BringToFront();
      }
      return true;
    }
    case kIdFolderCancel:
      view_.End(kIdCancel);
      return true;
    case kIdBrowse: {
      if (const std::optional<std::string> chosen = view_.ChooseFolder(view_.TypedFolder()))
        view_.ShowChosenFolder(*chosen);
      view_.BringToFront();
      return true;
    }
    default:
      return false;
  }
}

bool TFolderDialog::OnClose() {
  view_.End(kIdCancel);
  // Unlike the licence dialog's OnClose, this returns FALSE, though it still ends with 2.
  return false;
}

}  // namespace installer
