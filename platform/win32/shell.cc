#include "platform/win32/shell.h"

#include "platform/win32/windows_support.h"

namespace platform::win32 {

void Win32Shell::Initialize() { CoInitialize(nullptr); }

void Win32Shell::Uninitialize() { CoUninitialize(); }

std::string Win32Shell::ProgramsFolder() {
  ComPtr<IMalloc> allocator;
  if (FAILED(CoGetMalloc(1, allocator.Receive()))) return "";
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &items))) return "";
  wchar_t path[MAX_PATH + 1] = {};
  const BOOL found = SHGetPathFromIDListW(items, path);
  allocator->Free(items);
  if (!found) return "";
  return ShiftJisFromWide(path).value_or("");
}

std::string Win32Shell::LocalAppDataFolder() {
  // SHGetFolderPathW(CSIDL_LOCAL_APPDATA): the folder FOLDERID_LocalAppData
  // names, reached the same way on every Windows the programs run on. Its
  // access list lets only the user (and the system) write there.
  wchar_t path[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                              SHGFP_TYPE_CURRENT, path)))
    return "";
  return ShiftJisFromWide(path).value_or("");
}

bool Win32Shell::CreateShortcut(const TShortcutSetting& setting) {
  std::optional<std::wstring> link_path = WideFromShiftJis(setting.LinkPath),
                              target = WideFromShiftJis(setting.TargetPath),
                              folder = WideFromShiftJis(setting.WorkingDirectory),
                              arguments = WideFromShiftJis(setting.Arguments),
                              description = WideFromShiftJis(setting.Description);
  // A text that is no code-page-932 text would make a link to something else.
  if (!link_path || !target || !folder || !arguments || !description) return false;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.ReceiveVoid())))
    return false;
  // The results of the setters and of Save are deliberately not looked at:
  // the callers only learn whether the shell-link object could be made.
  link->SetPath(target->c_str());
  link->SetWorkingDirectory(folder->c_str());
  link->SetArguments(arguments->c_str());
  link->SetShowCmd(setting.ShowCmd);
  link->SetDescription(description->c_str());
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())))
    file->Save(link_path->c_str(), FALSE);
  return true;
}

}  // namespace platform::win32
