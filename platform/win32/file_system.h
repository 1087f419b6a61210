// Files and folders through the wide file API. Paths go out converted from
// code page 932 exactly and names come back only in their exact code-page-932
// form, so the result never depends on the system's ANSI code page and no
// best-fit mapping can turn a character into a separator or a wildcard.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

class Win32FileSystem : public FileSystem {
 public:
  /// CreateFileW with the access, sharing and disposition OpenMode names.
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
  /// A file (not a folder) is there: GetFileAttributesW, at any path length
  /// the system takes.
  bool ProbeFile(std::string_view path) override;
  /// From GetFileAttributesExW: the size, the last-write time and the
  /// creation time (as change_time). Works for folders too.
  std::optional<FileStamp> Stamp(std::string_view path) override;
  /// FindFirstFileW / FindNextFileW. The entries are gathered before the
  /// first visit, so a visitor may delete them. A name with no exact
  /// code-page-932 form comes with exact_name false.
  bool ListDirectory(std::string_view path,
                     const std::function<void(const DirEntry&)>& visit) override;
};

}  // namespace platform::win32
