// Files and folders through the ANSI file API, so that every name reaches
// the file system exactly as the host application will look for it.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32FileSystem : public FileSystem {
 public:
  /// CreateFileA with the access, sharing and disposition OpenMode names.
  std::unique_ptr<File> Open(std::string_view path, OpenMode mode,
                             Status* status = nullptr) override;
  std::optional<uint32_t> Attributes(std::string_view path) override;
  Status SetAttributes(std::string_view path, uint32_t attributes) override;
  Status MakeDirectory(std::string_view path) override;
  Status RemoveEmptyDirectory(std::string_view path) override;
  Status Unlink(std::string_view path) override;
  Status Copy(std::string_view source, std::string_view target, bool fail_if_exists) override;
  /// MoveFileExW without flags, on paths converted exactly from code page
  /// 932; a path without an exact UTF-16 form is refused (NotFound).
  Status Rename(std::string_view source, std::string_view target) override;
  /// OpenFile(path, OF_EXIST), with its limits (a path of up to 127 bytes).
  bool ProbeFile(std::string_view path) override;
  /// From GetFileInformationByHandle on a handle opened without any access,
  /// so a file another process holds exclusively still has a stamp. Works
  /// for folders too. change_time is 0: Windows XP reports none.
  std::optional<FileStamp> Stamp(std::string_view path) override;
  /// FindFirstFileA / FindNextFileA. The entries are gathered before the
  /// first visit, so a visitor may delete them. A name with no code in the
  /// ANSI code page comes back with '?' in it and is left out: no call could
  /// name that file.
  bool ListDirectory(std::string_view path,
                     const std::function<void(const DirEntry&)>& visit) override;
};

}  // namespace platform::win32
