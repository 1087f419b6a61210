#include "installer/win32/win32_frontend.h"

#include <commctrl.h>  // after <windows.h>, which the header brings

#include <string>

#include "installer/dialogs.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "platform/win32/window.h"

namespace installer::win32 {
namespace {

using platform::win32::FromHwnd;
using platform::win32::kShiftJis;
using platform::win32::ToHwnd;
using platform::win32::ToWide;

// Texts are Shift-JIS bytes in the core. They reach the windows through the
// wide calls, converted from code page 932 here, so they read as Japanese
// whatever the system's ANSI code page is (as the message boxes do).
std::wstring Wide(std::string_view text) { return ToWide(text, kShiftJis); }

constexpr wchar_t kMainWindowClass[] = L"TCharacterInstaller";

void Center(HWND window) { platform::win32::CenterWindow(FromHwnd(window)); }

bool IsClose(WPARAM wparam) { return (wparam & 0xFFF0) == SC_CLOSE; }

/// What a dialog of the sequence needs besides its window: handed over as
/// DialogBoxParamW's creation parameter and kept in the dialog's
/// GWLP_USERDATA from WM_INITDIALOG on.
struct TDialogRun {
  /// The main window: the dialog's owner, and the folder browser's.
  HWND owner;
  /// What the dialog's decisions act on.
  TInstallerContext* context;
};

/// The dialog run of a dialog procedure's message; null before WM_INITDIALOG.
const TDialogRun* RunOf(HWND dialog, UINT message, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
    return reinterpret_cast<const TDialogRun*>(lparam);
  }
  return reinterpret_cast<const TDialogRun*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

/// The licence dialog (template 2): the licence in the read-only edit box
/// 102, the agree button 101 (disabled in the template) and the disagree
/// button 103.
class LicenceView : public TLicenceView {
 public:
  explicit LicenceView(HWND dialog) : dialog_(dialog), edit_(GetDlgItem(dialog, kIdLicenceText)) {}
  // CenterWindow (utility library: centred on the screen).
  void Present() override { Center(dialog_); }
  void BringToFront() override { SetForegroundWindow(dialog_); }
  void ShowLicence(std::string_view text) override {
    SetWindowTextW(edit_, Wide(text).c_str());
    // The text is shown from its start, but an edit box that is already on
    // screen (centring showed the dialog) may report its scroll bar at the
    // end, where the text's insertion took it (seen under Wine): that would
    // count as read. One move to the end and back brings the bar in step.
    // The two scroll notifications come before the dialog's initialisation
    // has ended and are not taken as reading (LicenceDlgProc).
    SendMessageW(edit_, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    SendMessageW(edit_, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  }
  void SetCaption(std::string_view text) override { SetWindowTextW(dialog_, Wide(text).c_str()); }
  void FocusLicence() override { SetFocus(edit_); }
  bool EndOfLicenceShown() override {
    // The edit box's vertical scroll bar, all of SCROLLINFO (SIF_ALL): the
    // first line shown (nPos), the lines a page holds (nPage) and the last
    // line (nMax). A box without a scroll bar reports nothing: not shown.
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(edit_, SB_VERT, &info)) return false;
    return LastPageShown(info.nPos, info.nPage, info.nMax);
  }
  void EnableAgreement() override { EnableWindow(GetDlgItem(dialog_, kIdAgree), TRUE); }
  void End(int result) override { EndDialog(dialog_, result); }

 private:
  HWND dialog_;
  HWND edit_;
};

/// The folder dialog (template 3): the folder in the edit box 1004, with OK
/// 102, Cancel 103 and Browse 106.
class FolderView : public TFolderView {
 public:
  FolderView(HWND dialog, HWND owner)
      : dialog_(dialog), edit_(GetDlgItem(dialog, kIdFolderEdit)), owner_(owner) {}
  void Present() override { Center(dialog_); }
  void BringToFront() override { SetForegroundWindow(dialog_); }
  void ShowFolder(std::string_view text) override { SetWindowTextW(edit_, Wide(text).c_str()); }
  std::string TypedFolder() override {
    // GetWindowTextW into 261 characters; what a 261-byte code-page buffer
    // would hold is then cut from its code-page form.
    wchar_t text[261] = {};
    GetWindowTextW(edit_, text, 261);
    // A folder typed with a character Shift-JIS cannot hold exactly is no
    // folder the installer can name: it is taken as no folder at all.
    return CutToBytes(platform::win32::ShiftJisFromWide(text).value_or(""), kMaxFolderText);
  }
  void FocusFolder() override { SetFocus(edit_); }
  void ShowChosenFolder(std::string_view text) override {
    ShowFolder(text);
    FocusFolder();
    // The caret behind the last character: n = EM_LINELENGTH, then
    // EM_SETSEL(n, n).
    LRESULT n = SendMessageW(edit_, EM_LINELENGTH, 0, 0);
    SendMessageW(edit_, EM_SETSEL, n, n);
  }
  std::optional<std::string> ChooseFolder(std::string_view initial) override {
    // SHBrowseForFolderW owned by the main window, titled kBrowseTitle,
    // file-system folders only (BIF_RETURNONLYFSDIRS); BrowseCallback centres
    // it and preselects `initial` once it is up. The item list it returns
    // becomes a path with SHGetPathFromIDListW.
    std::wstring start = Wide(initial);
    std::wstring title = Wide(texts::kBrowseTitle);
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = owner_;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    const platform::win32::ScopedItemList items(SHBrowseForFolderW(&info));
    if (!items) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(items.Get(), path)) return std::nullopt;
    // A folder whose name Shift-JIS cannot hold is shown with '?' where it
    // differs; such a text names no folder, so OK then refuses it.
    return platform::win32::ShiftJisFromWide(path).value_or(platform::win32::ShiftJisStandIn(path));
  }
  void End(int result) override { EndDialog(dialog_, result); }

 private:
  HWND dialog_;
  HWND edit_;
  HWND owner_;
};

}  // namespace

// --- Main window -----------------------------------------------------------

// The procedure of the one window of its class: WM_CREATE and WM_ACTIVATE
// answered with 0, the quit message posted on WM_DESTROY (met by the next
// PumpMessages).
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
    case WM_ACTIVATE:
      return 0;
    case WM_DESTROY:
      // Closed by the person during the run, or by the teardown: the boxes
      // that follow (the cancel notice) must not name a window that no
      // longer exists, or they would not be shown at all.
      SetMessageOwner(0);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The class "TCharacterInstaller" (CS_HREDRAW | CS_VREDRAW, icon 1, the
// arrow cursor, the black brush), then the window: WS_POPUP | WS_SYSMENU at
// (0, 0), 0 x 0, no owner, so nothing of it is seen; ShowWindow
// (SW_SHOWNORMAL), UpdateWindow, SetForegroundWindow.
void TWin32FrontEnd::CreateMainWindow() {
  WNDCLASSW window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = MainWndProc;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = kMainWindowClass;
  RegisterClassW(&window_class);
  main_ = CreateWindowExW(0, kMainWindowClass, Wide(texts::kMainWindowTitle).c_str(),
                          WS_POPUP | WS_SYSMENU, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  ShowWindow(main_, SW_SHOWNORMAL);
  UpdateWindow(main_);
  SetForegroundWindow(main_);
  SetMessageOwner(FromHwnd(main_));
}

// DestroyWindow, unless the person closed the window during the run.
void TWin32FrontEnd::DestroyMainWindow() {
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  main_ = nullptr;
}

// --- Dialog sequence -------------------------------------------------------

// DWLP_USER holds 1 once WM_INITDIALOG has been handled. Messages before
// WM_INITDIALOG (the controls' fonts) are left to the dialog manager.
INT_PTR CALLBACK LicenceDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  const TDialogRun* run = RunOf(dialog, message, lparam);
  if (!run) return FALSE;
  LicenceView view(dialog);
  TLicenceDialog decide(view, *run->context);
  switch (message) {
    case WM_INITDIALOG: {
      INT_PTR result = decide.OnInitDialog();
      SetWindowLongPtrW(dialog, DWLP_USER, 1);
      return result;
    }
    case WM_ACTIVATE:
      return decide.OnActivate();
    case WM_SETCURSOR:
      // Centring shows the dialog, and one that appears under the pointer
      // gets WM_SETCURSOR at once, before the licence text is in. Only the
      // pointer's moves after the initialisation count.
      if (!GetWindowLongPtrW(dialog, DWLP_USER)) return FALSE;
      return decide.OnSetCursor();
    case WM_COMMAND:
      // Notifications the initialisation itself causes are not the reader's.
      if (HIWORD(wparam) != 0 && !GetWindowLongPtrW(dialog, DWLP_USER)) return TRUE;
      // The one control that notifies (EN_VSCROLL) is the licence text.
      return decide.OnCommand(LOWORD(wparam), HIWORD(wparam));
    case WM_SYSCOMMAND:
      return IsClose(wparam) ? decide.OnClose() : FALSE;
    case WM_DESTROY:
      return decide.OnDestroy();
  }
  return FALSE;
}

INT_PTR CALLBACK FolderDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  const TDialogRun* run = RunOf(dialog, message, lparam);
  if (!run) return FALSE;
  FolderView view(dialog, run->owner);
  TFolderDialog decide(view, *run->context);
  switch (message) {
    case WM_INITDIALOG:
      return decide.OnInitDialog();
    case WM_ACTIVATE:
      return decide.OnActivate();
    case WM_COMMAND:
      return decide.OnCommand(LOWORD(wparam), HIWORD(wparam));
    case WM_SYSCOMMAND:
      return IsClose(wparam) ? decide.OnClose() : FALSE;
  }
  return FALSE;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    Center(window);
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// DialogBoxParamW with the entry's template, modal to the main window, the
// procedure of the entry's kind and the dialog run as creation parameter.
int TWin32FrontEnd::RunDialog(const TDialogEntry& entry, TInstallerContext& context) {
  DLGPROC procedure = nullptr;
  switch (entry.Kind) {
    case TDialogKind::kLicence:
      procedure = LicenceDlgProc;
      break;
    case TDialogKind::kFolder:
      procedure = FolderDlgProc;
      break;
    case TDialogKind::kNone:
      return -1;
  }
  TDialogRun run{main_, &context};
  return static_cast<int>(DialogBoxParamW(instance_, MAKEINTRESOURCEW(entry.TemplateId), main_,
                                          procedure, reinterpret_cast<LPARAM>(&run)));
}

// --- Progress window -------------------------------------------------------

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Center(dialog);
      SetForegroundWindow(dialog);
      // The caption the run chose, handed over as the creation parameter.
      SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(lparam));
      return TRUE;
    case WM_SYSCOMMAND:
      if (!IsClose(wparam)) return FALSE;
      // For a modeless window this only hides it; the run goes on.
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

// Dialog 5, modeless (CreateDialogParamW), owned by the main window, the
// caption handed over as the creation parameter.
void TWin32FrontEnd::OpenProgress(std::string_view caption) {
  std::wstring text = Wide(caption);
  progress_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(kProgressTemplate), main_,
                                 ProgressDlgProc, reinterpret_cast<LPARAM>(text.c_str()));
}

// PBM_SETRANGE and PBM_SETPOS to the bar, control 150.
void TWin32FrontEnd::SetProgressRange(uint16_t maximum) {
  // The maximum goes in the high 16 bits, the minimum 0 in the low ones.
  SendDlgItemMessageW(progress_, kIdProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
}

void TWin32FrontEnd::SetProgressPosition(int32_t position) {
  SendDlgItemMessageW(progress_, kIdProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// While PeekMessageW(PM_REMOVE) removes a message: WM_QUIT stops the pump
// (kQuit); else IsDialogMessageW for the progress window while it exists,
// otherwise TranslateMessage and DispatchMessageW.
TPumpResult TWin32FrontEnd::PumpMessages() {
  TPumpResult result = TPumpResult::kNothing;
  while (PeekMessageW(&record_, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message stays in the record and ends the pump.
    if (record_.message == WM_QUIT) return TPumpResult::kQuit;
    result = TPumpResult::kDispatched;
    if (progress_ && IsWindow(progress_) && IsDialogMessageW(progress_, &record_)) continue;
    TranslateMessage(&record_);
    DispatchMessageW(&record_);
  }
  return result;
}

void TWin32FrontEnd::CloseProgress() {
  if (progress_ && IsWindow(progress_)) DestroyWindow(progress_);
  progress_ = nullptr;
}

void TWin32FrontEnd::Pause(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace installer::win32
