#include "uninstaller/win32/listdialog.h"

#include <memory>

#include "platform/win32/window.h"
#include "uninstaller/dialog.h"

namespace uninstaller::win32 {

using platform::win32::FromWide;
using platform::win32::kShiftJis;
using platform::win32::ToWide;

int Win32ListDialogView::AddString(int list_id, std::string_view text) {
  std::wstring wide = ToWide(text, kShiftJis);
  return static_cast<int>(Send(list_id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

void Win32ListDialogView::SetItemData(int list_id, int index, uintptr_t data) {
  Send(list_id, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

uintptr_t Win32ListDialogView::GetItemData(int list_id, int index) {
  LRESULT data = Send(list_id, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? 0 : static_cast<uintptr_t>(data);
}

std::string Win32ListDialogView::GetText(int list_id, int index) {
  LRESULT length = Send(list_id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = Send(list_id, LB_GETTEXT, static_cast<WPARAM>(index),
                reinterpret_cast<LPARAM>(text.data()));
  if (length == LB_ERR) return std::string();
  text.resize(static_cast<size_t>(length));
  return FromWide(text, kShiftJis);
}

int Win32ListDialogView::GetCount(int list_id) {
  return static_cast<int>(Send(list_id, LB_GETCOUNT, 0, 0));
}

int Win32ListDialogView::GetCaretIndex(int list_id) {
  return static_cast<int>(Send(list_id, LB_GETCARETINDEX, 0, 0));
}

bool Win32ListDialogView::IsSelected(int list_id, int index) {
  return Send(list_id, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void Win32ListDialogView::DeleteString(int list_id, int index) {
  Send(list_id, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void Win32ListDialogView::EndDialog(int result) { ::EndDialog(dialog_, result); }

INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  // One list dialog per process.
  static std::unique_ptr<Win32ListDialogView> view;
  switch (message) {
    case WM_INITDIALOG:
      view = std::make_unique<Win32ListDialogView>(dialog);
      platform::win32::CenterWindow(platform::win32::FromHwnd(dialog));
      SetForegroundWindow(dialog);
      OnInitDialog(*view, platform::Current().system->ProgramPath());
      SetFocus(GetDlgItem(dialog, kCharacterList));
      return FALSE;
    case WM_COMMAND:
      if (!view) return FALSE;
      return OnCommand(*view, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      if (!view) return FALSE;
      return OnSysCommand(*view, (wparam & 0xFFF0) == SC_CLOSE) ? TRUE : FALSE;
    case WM_DESTROY:
      if (view) OnDestroy(*view);
      view.reset();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace uninstaller::win32
