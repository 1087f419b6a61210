// minizip's file access routed through the platform boundary: the archive is
// opened with platform::FileSystem (OpenMode::kReadShared) and read through a
// pair of read windows, because minizip reads the central directory a byte
// at a time.
#pragma once

#include <minizip/unzip.h>

namespace czarchive {

/// Opens an archive (a code-page-932 path) for minizip's unzip routines. The
/// result is what unzOpen gives: the handle, or null when the file cannot be
/// opened or holds no readable end record.
unzFile OpenZip(const char* path);

}  // namespace czarchive
