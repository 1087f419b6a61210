// A private scratch folder for one Windows-side test, removed with all it
// holds when the test ends. Its helpers use the system directly (the wide
// API where names matter), never the backend under test, so they can judge
// what the backend did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/windows_support.h"

namespace wintest {

class ScratchDir {
 public:
  /// A new folder in the temporary folder.
  ScratchDir();
  /// A new folder in `parent` (a folder path ending with a backslash).
  explicit ScratchDir(std::string_view parent);
  /// Removes the folder and everything in it, read-only entries included.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The folder, ending with a backslash, followed by rel (code page 932).
  std::string Path(std::string_view rel = "") const { return root_ + std::string(rel); }
  /// The same as UTF-16, for the wide calls of the checks.
  std::wstring WidePath(std::wstring_view rel = L"") const;

  /// Writes a file with these bytes (its folder must exist).
  void Write(std::string_view rel, std::string_view bytes) const;
  /// The whole file, or "<missing>".
  std::string Read(std::string_view rel) const;

 private:
  std::string root_;
};

/// Writes bytes to a file by its UTF-16 name, replacing it.
bool WriteFileWide(const std::wstring& path, std::string_view bytes);
/// The bytes of a file by its UTF-16 name, or "<missing>".
std::string ReadFileWide(const std::wstring& path);
/// False where the system lets a program write to a read-only file: Wine
/// run by root does, as Linux lets root write to any file.
bool ReadOnlyFilesRefuseWrites();
/// Deletes a folder tree by its UTF-16 name, clearing read-only attributes.
void RemoveTreeWide(const std::wstring& path);
/// Every path below a folder (ending with a backslash), relative to it,
/// sorted.
std::vector<std::wstring> TreeListing(const std::wstring& folder);

}  // namespace wintest
