// The character's files as they go into a package: every file and folder
// below the author's folder, named as archive entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/findings.h"

namespace orvpack {

struct SourceFile {
  std::string name;  // entry name: code page 932, "/" between folders, a folder ends with "/"
  std::string path;  // the file or folder as the core names it
  bool is_folder = false;
};

/// Lists everything below `folder` (a core path), depth first: at each level
/// the names sorted byte-wise, a folder's own entry right before its
/// contents. False (with an error finding) when a folder cannot be read or
/// holds a name with no exact code-page-932 form.
bool CollectSourceFiles(std::string_view folder, std::vector<SourceFile>& files,
                        Findings& findings);

/// Reads a whole file through the platform; false when it cannot be read.
/// With last_write given, also the file's last-write time (UTC).
bool ReadWholeFile(std::string_view path, std::string& contents,
                   platform::FileTime* last_write = nullptr);

}  // namespace orvpack
