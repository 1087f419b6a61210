/*
 * Reads a shortcut back two ways: LoadShellLink loads it through the shell's own in-process link
 * object and copies out path, arguments, working directory and description, while
 * StoredShowCommand reads the show command straight from the header bytes.
 */
#include "platform/win32/tests/shell_link.h"

#include "platform/win32/tests/scratch.h"
#include "platform/win32/windows_support.h"

namespace wintest {

using platform::win32::ComPtr;
using platform::win32::ToWide;

std::optional<LinkFields> LoadShellLink(const std::string& link_path) {
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.ReceiveVoid())))
    return std::nullopt;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) ||
      FAILED(file->Load(ToWide(link_path, CP_ACP).c_str(), STGM_READ)))
    return std::nullopt;
  LinkFields fields;
  char text[INFOTIPSIZE] = {};
  // The path as stored, without environment strings expanded.
  if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) fields.path = text;
  // Cleared before each getter so one that succeeds without writing leaves its field empty, not
  // the previous field's text.
  text[0] = '\0';
  if (SUCCEEDED(link->GetArguments(text, sizeof text))) fields.arguments = text;
  text[0] = '\0';
  if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) fields.working_directory = text;
  text[0] = '\0';
  if (SUCCEEDED(link->GetDescription(text, sizeof text))) fields.description = text;
  return fields;
}

int StoredShowCommand(const std::string& link_path) {
  std::string bytes = ReadFileWide(ToWide(link_path, CP_ACP));
  if (bytes.size() < 0x40) return -1;
  auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  // Assembled little-endian from unsigned bytes, so 03 00 00 00 gives 3; a missing file reads as
  // the 9-byte "<missing>" and gives -1.
  return static_cast<int>(byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24);
}

}  // namespace wintest
