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

/// The licence dialog (template 2) for the core's decisions.
class LicenceView : public TLicenceView {
 public:
  explicit LicenceView(HWND dialog) : dialog_(dialog) {}
  void CenterOnScreen() override { Center(dialog_); }
  void BringToFront() override { SetForegroundWindow(dialog_); }
  void SetLicenceText(std::string_view text) override {
    SetDlgItemTextW(dialog_, kIdLicenceText, Wide(text).c_str());
    // The text is shown from its start, but an edit box that is already on
    // screen (centring showed the dialog) may report its scroll bar at the
    // end, where the text's insertion took it (seen under Wine): that would
    // count as read. One move to the end and back brings the bar in step.
    // The two scroll notifications come before the dialog's initialisation
    // has ended and are not taken as reading (LicenceDlgProc).
    HWND edit = GetDlgItem(dialog_, kIdLicenceText);
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  }
  void SetCaption(std::string_view text) override { SetWindowTextW(dialog_, Wide(text).c_str()); }
  void FocusLicenceText() override { SetFocus(GetDlgItem(dialog_, kIdLicenceText)); }
  WindowHandle LicenceTextControl() override {
    return FromHwnd(GetDlgItem(dialog_, kIdLicenceText));
  }
  TScrollState VerticalScroll(WindowHandle control) override {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(ToHwnd(control), SB_VERT, &info)) return {};
    return {info.nMin, info.nMax, info.nPage, info.nPos, info.nTrackPos};
  }
  void EnableAgree() override { EnableWindow(GetDlgItem(dialog_, kIdAgree), TRUE); }
  void End(int result) override { EndDialog(dialog_, result); }

 private:
  HWND dialog_;
};

/// The folder dialog (template 3) for the core's decisions.
class FolderView : public TFolderView {
 public:
  explicit FolderView(HWND dialog) : dialog_(dialog), edit_(GetDlgItem(dialog, kIdFolderEdit)) {}
  void CenterOnScreen() override { Center(dialog_); }
  void BringToFront() override { SetForegroundWindow(dialog_); }
  void SetFolderText(std::string_view text) override { SetWindowTextW(edit_, Wide(text).c_str()); }
  std::string FolderText() override {
    wchar_t text[261] = {};
    GetWindowTextW(edit_, text, 261);
    // A folder typed with a character Shift-JIS cannot hold exactly is no
    // folder the installer can name: it is taken as no folder at all.
    return CutToBytes(platform::win32::ShiftJisFromWide(text).value_or(""), kMaxFolderText);
  }
  void FocusFolderText() override { SetFocus(edit_); }
  void CaretToEnd() override {
    LRESULT n = SendMessageW(edit_, EM_LINELENGTH, 0, 0);
    SendMessageW(edit_, EM_SETSEL, n, n);
  }
  bool BrowseForFolder(std::string_view initial, std::string& chosen) override {
    std::wstring start = Wide(initial);
    std::wstring title = Wide(texts::kBrowseTitle);
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = ToHwnd(MainWindow);
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    const platform::win32::ScopedItemList items(SHBrowseForFolderW(&info));
    if (!items) return false;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(items.Get(), path)) return false;
    // A folder whose name Shift-JIS cannot hold is shown with '?' where it
    // differs; such a text names no folder, so OK then refuses it.
    chosen = platform::win32::ShiftJisFromWide(path).value_or(platform::win32::ShiftJisStandIn(path));
    return true;
  }
  void End(int result) override { EndDialog(dialog_, result); }

 private:
  HWND dialog_;
  HWND edit_;
};

}  // namespace

// --- Main window -----------------------------------------------------------

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
    case WM_ACTIVATE:
      return 0;
    case WM_DESTROY:
      // Closed by the person during the run: the boxes that follow (the
      // cancel notice) must not name a window that no longer exists, or
      // they would not be shown at all.
      if (MainWindow == FromHwnd(window)) SetMessageOwner(0);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

WindowHandle TWin32FrontEnd::CreateMainWindow() {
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
  return FromHwnd(main_);
}

void TWin32FrontEnd::DestroyMainWindow() {
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  main_ = nullptr;
}

// --- Dialog sequence -------------------------------------------------------

INT_PTR CALLBACK LicenceDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  LicenceView view(dialog);
  TLicenceDialog decide(view);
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
      return decide.OnCommand(LOWORD(wparam), HIWORD(wparam),
                              FromHwnd(reinterpret_cast<HWND>(lparam)));
    case WM_SYSCOMMAND:
      return IsClose(wparam) ? decide.OnClose() : FALSE;
    case WM_DESTROY:
      return decide.OnDestroy();
  }
  return FALSE;
}

INT_PTR CALLBACK FolderDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  FolderView view(dialog);
  TFolderDialog decide(view);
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

int TWin32FrontEnd::RunDialog(const TDialogEntry& entry) {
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
  return static_cast<int>(DialogBoxParamW(instance_, MAKEINTRESOURCEW(entry.TemplateId), main_,
                                          procedure, 0));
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

void TWin32FrontEnd::OpenProgress(std::string_view caption) {
  std::wstring text = Wide(caption);
  progress_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(kProgressTemplate), main_,
                                 ProgressDlgProc, reinterpret_cast<LPARAM>(text.c_str()));
}

void TWin32FrontEnd::SetProgressRange(uint16_t maximum) {
  // The maximum goes in the high 16 bits, the minimum 0 in the low ones.
  SendDlgItemMessageW(progress_, kIdProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
}

void TWin32FrontEnd::SetProgressPosition(int32_t position) {
  SendDlgItemMessageW(progress_, kIdProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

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
