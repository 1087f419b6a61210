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
  char path[261] = {};
  SHGetPathFromIDListA(items, path);
  allocator->Free(items);
  return path;
}

bool Win32Shell::CreateShortcut(const TShortcutSetting& setting) {
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.ReceiveVoid())))
    return false;
  // The results of the setters and of Save are deliberately not looked at:
  // the callers only learn whether the shell-link object could be made.
  link->SetPath(setting.TargetPath.c_str());
  link->SetWorkingDirectory(setting.WorkingDirectory.c_str());
  link->SetArguments(setting.Arguments.c_str());
  link->SetShowCmd(setting.ShowCmd);
  link->SetDescription(setting.Description.c_str());
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())))
    file->Save(ToWide(setting.LinkPath, CP_ACP).c_str(), FALSE);
  return true;
}

}  // namespace platform::win32
