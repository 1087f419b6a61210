// Files and folders on Linux with the behaviour of the Win32 calls the core
// was written against.
//
// Attributes: a folder has FILE_ATTRIBUTE_DIRECTORY; an entry without its
// owner's write bit is FILE_ATTRIBUTE_READONLY; anything else is
// FILE_ATTRIBUTE_NORMAL. A symbolic link, looked at itself and not followed,
// has FILE_ATTRIBUTE_REPARSE_POINT, plus FILE_ATTRIBUTE_DIRECTORY when it
// leads to a folder, as a link on Windows has. Read-only entries are refused
// for deletion and for writing here, even when the process could (root
// can), as Windows refuses them.
//
// Sharing: every open takes a flock lock, shared for the sharing modes and
// exclusive for OpenMode::kReadWriteExclusive and kHoldExclusive, so an
// exclusive open and any other open of the same file (from this or another
// process of this backend) exclude each other as CreateFileA's share modes
// do; the open that meets the lock fails with kInUse. Only regular files
// open: a pipe, a device or a socket at the path is refused (AccessDenied)
// without being read or waited on.
//
// Letter case: a path that names nothing exactly is looked for again
// without regard to ASCII letter case, component by component, as Wine
// looks for it (CaseIndex), by every operation; a new entry keeps the case
// it is given, in the folder as it is spelt on disk. A path that exists
// exactly costs nothing more.
//
// File times: Linux cannot set a creation time. GetTimes reports the birth
// time where the file system records one (statx), else the last-write time;
// SetTimes accepts a creation time and ignores it.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(std::string_view path, OpenMode mode,
                             Status* status = nullptr) override;
  std::optional<uint32_t> Attributes(std::string_view path) override;
  Status SetAttributes(std::string_view path, uint32_t attributes) override;
  Status MakeDirectory(std::string_view path) override;
  Status RemoveEmptyDirectory(std::string_view path) override;
  Status Unlink(std::string_view path) override;
  /// Copies contents, mode bits and the last-write time (CopyFileA keeps
  /// it). A read-only or folder target gives AccessDenied; a partly written
  /// target is removed.
  Status Copy(std::string_view source, std::string_view target, bool fail_if_exists) override;
  /// rename(2) that refuses to replace an existing target (RENAME_NOREPLACE).
  Status Rename(std::string_view source, std::string_view target) override;
  /// True for a regular file (following symbolic links); a folder is not a
  /// file to OpenFile.
  bool ProbeFile(std::string_view path) override;
  std::optional<FileStamp> Stamp(std::string_view path) override;
  /// A name with no exact code-page-932 form (U+00A5, which iconv would
  /// give as a backslash, or a character the code page lacks) comes with
  /// exact_name false.
  bool ListDirectory(std::string_view path,
                     const std::function<void(const DirEntry&)>& visit) override;
};

}  // namespace platform::posix
