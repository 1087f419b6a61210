/*
 * Creates uniquely named scratch folders and removes them with all their contents, with helpers
 * that write, read, list and delete files by UTF-16 name. ScratchDir keeps its root as code page
 * 932 bytes ending in a backslash, and converts it to UTF-16 before any file call, so no path is
 * walked byte by byte.
 */
#include "platform/win32/tests/scratch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

namespace wintest {
namespace {

using platform::win32::kShiftJis;
using platform::win32::ScopedFindHandle;
using platform::win32::ScopedHandle;
using platform::win32::ToWide;

// Shared by every ScratchDir in the process: the atomic increment keeps names distinct across
// threads, and the process id keeps them distinct across processes.
std::atomic<int> next_folder{0};

}  // namespace

ScratchDir::ScratchDir() : ScratchDir([] {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  return std::string(temp);
}()) {}

ScratchDir::ScratchDir(std::string_view parent) {
  for (;;) {
    root_ = std::string(parent) + "orvela-wintest-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(next_folder++) + "\\";
    if (CreateDirectoryA(root_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
}

ScratchDir::~ScratchDir() { RemoveTreeWide(WidePath()); }

std::wstring ScratchDir::WidePath(std::wstring_view rel) const {
  return ToWide(root_, kShiftJis) + std::wstring(rel);
}

void ScratchDir::Write(std::string_view rel, std::string_view bytes) const {
  WriteFileWide(ToWide(Path(rel), kShiftJis), bytes);
}

std::string ScratchDir::Read(std::string_view rel) const {
  return ReadFileWide(ToWide(Path(rel), kShiftJis));
}

bool WriteFileWide(const std::wstring& path, std::string_view bytes) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.IsValid() &&
         WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

std::string ReadFileWide(const std::wstring& path) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsValid()) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

bool ReadOnlyFilesRefuseWrites() {
  static const bool refused = [] {
    ScratchDir dir;
    dir.Write("probe", "");
    // The probe is an empty file marked read-only, and the open for writing fails only where the
    // attribute is enforced. The handle is declared after dir, so it closes before dir's
    // destructor clears the attribute and removes the folder.
    SetFileAttributesA(dir.Path("probe").c_str(), FILE_ATTRIBUTE_READONLY);
    ScopedHandle file(CreateFileA(dir.Path("probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    return !file.IsValid();
  }();
  return refused;
}

void RemoveTreeWide(const std::wstring& path) {
  std::wstring folder = path;
  // Drop one trailing backslash so the pattern is folder\* rather than folder\\*.
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  {
    // The search closes at the end of this block, so every name is gathered before anything is
    // deleted.
    ScopedFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (search.IsValid()) {
      do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name);
      } while (FindNextFileW(search.Get(), &found));
    }
  }
  for (const std::wstring& name : names) {
    std::wstring entry = folder + L"\\" + name;
    // Cleared first because DeleteFileW and RemoveDirectoryW refuse read-only entries.
    SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (GetFileAttributesW(entry.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTreeWide(entry);
    else
      DeleteFileW(entry.c_str());
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

std::vector<std::wstring> TreeListing(const std::wstring& folder) {
  std::vector<std::wstring> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    paths.push_back(entry.path().wstring().substr(folder.size()));
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace wintest
