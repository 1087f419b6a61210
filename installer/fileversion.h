// The FileVersion string of a Windows executable, read from its version
// resource without the platform's version API: the PE headers, the resource
// directory and the VS_VERSIONINFO block are parsed here, from the bytes the
// platform's file system gives.
#pragma once

#include <string>
#include <string_view>

namespace installer {

/// The FileVersion string under the first translation entry of the file's
/// version resource, up to its first NUL; empty when the file, the resource,
/// the translation table or the string is missing or malformed.
std::string GetFileVersionStr(std::string_view path);

/// The same, from an executable's bytes already in memory.
std::string FileVersionFromImage(std::string_view image);

}  // namespace installer
