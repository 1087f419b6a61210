#include "uninstaller/win32/listdialog.h"

#include <memory>

#include "platform/win32/window.h"
#include "uninstaller/dialog.h"

namespace uninstaller::win32 {

using platform::win32::FromWide;
using platform::win32::kShiftJis;
using platform::win32::ToWide;

LRESULT TWin32ListDialogView::SendToList(UINT message, WPARAM wparam, LPARAM lparam) {
  return SendDlgItemMessageW(dialog_, kCharacterList, message, wparam, lparam);
}

int TWin32ListDialogView::AddCharacter(std::string_view text) {
  // LB_ADDSTRING: the list box has LBS_SORT, so it inserts at the sorted
  // place and returns it (LB_ERR or LB_ERRSPACE, both negative, on failure).
  std::wstring wide = ToWide(text, kShiftJis);
  return static_cast<int>(SendToList(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

std::string TWin32ListDialogView::CharacterText(int index) {
  // LB_GETTEXTLEN for the room, then LB_GETTEXT; LB_ERR for an index out of
  // range.
  LRESULT length = SendToList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = SendToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  if (length == LB_ERR) return std::string();
  text.resize(static_cast<size_t>(length));
  return FromWide(text, kShiftJis);
}

int TWin32ListDialogView::CharacterCount() {
  return static_cast<int>(SendToList(LB_GETCOUNT, 0, 0));
}

int TWin32ListDialogView::SelectedCharacter() {
  // LB_GETCARETINDEX gives the item with the focus rectangle (0 while the
  // list is empty or nothing had the focus yet); LB_GETSEL > 0 says it is
  // selected too.
  const LRESULT caret = SendToList(LB_GETCARETINDEX, 0, 0);
  return SendToList(LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0 ? static_cast<int>(caret) : -1;
}

void TWin32ListDialogView::RemoveCharacterAt(int index) {
  SendToList(LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TWin32ListDialogView::EndDialog(int result) { ::EndDialog(dialog_, result); }

namespace {

/// One open list dialog: its view and its decisions. Made at WM_INITDIALOG,
/// kept in the dialog's DWLP_USER slot, deleted at WM_DESTROY.
struct OpenDialog {
  OpenDialog(HWND dialog, TUninstallerContext& context) : view(dialog), decide(context, view) {}
  TWin32ListDialogView view;
  TListDialog decide;
};

OpenDialog* OpenDialogOf(HWND dialog) {
  return reinterpret_cast<OpenDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

}  // namespace

INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  OpenDialog* open = OpenDialogOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto made = std::make_unique<OpenDialog>(dialog, *reinterpret_cast<TUninstallerContext*>(lparam));
      open = made.get();
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(made.release()));
      platform::win32::CenterWindow(platform::win32::FromHwnd(dialog));
      SetForegroundWindow(dialog);
      open->decide.OnInitDialog();
      SetFocus(GetDlgItem(dialog, kCharacterList));
      return FALSE;
    }
    case WM_COMMAND:
      if (!open) return FALSE;
      return open->decide.OnCommand(LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      if (!open) return FALSE;
      return open->decide.OnSysCommand((wparam & 0xFFF0) == SC_CLOSE) ? TRUE : FALSE;
    case WM_DESTROY:
      if (open) {
        std::unique_ptr<OpenDialog> gone(open);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        gone->decide.OnDestroy();
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace uninstaller::win32
