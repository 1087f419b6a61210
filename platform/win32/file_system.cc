#include "platform/win32/file_system.h"

#include <vector>

#include "platform/win32/windows_support.h"

namespace platform::win32 {
namespace {

// The largest request one ReadFile/WriteFile call takes.
constexpr size_t kMaxChunk = 0x40000000;

class Win32File : public File {
 public:
  explicit Win32File(ScopedHandle handle) : handle_(std::move(handle)) {}

  int64_t Read(void* buffer, size_t n) override {
    DWORD read = 0;
    DWORD wanted = static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk);
    if (!ReadFile(handle_.Get(), buffer, wanted, &read, nullptr)) return -1;
    return read;
  }

  bool Write(const void* buffer, size_t n) override {
    auto* bytes = static_cast<const char*>(buffer);
    while (n > 0) {
      DWORD written = 0;
      DWORD wanted = static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk);
      if (!WriteFile(handle_.Get(), bytes, wanted, &written, nullptr) || written == 0)
        return false;
      bytes += written;
      n -= written;
    }
    return true;
  }

  bool Seek(int64_t offset, int origin) override {
    static constexpr DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (origin < 0 || origin > 2) return false;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(handle_.Get(), distance, nullptr, kMethods[origin]) != 0;
  }

  int64_t Tell() override {
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(handle_.Get(), zero, &position, FILE_CURRENT)) return -1;
    return position.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.Get(), &size)) return -1;
    return size.QuadPart;
  }

  bool Truncate() override { return SetEndOfFile(handle_.Get()) != 0; }

  bool GetTimes(FileTime* creation, FileTime* last_access, FileTime* last_write) override {
    FILETIME c, a, w;
    if (!GetFileTime(handle_.Get(), &c, &a, &w)) return false;
    if (creation) creation->ticks = TicksOf(c);
    if (last_access) last_access->ticks = TicksOf(a);
    if (last_write) last_write->ticks = TicksOf(w);
    return true;
  }

  bool SetTimes(const FileTime* creation, const FileTime* last_access,
                const FileTime* last_write) override {
    FILETIME c = FileTimeOf(creation ? creation->ticks : 0);
    FILETIME a = FileTimeOf(last_access ? last_access->ticks : 0);
    FILETIME w = FileTimeOf(last_write ? last_write->ticks : 0);
    return SetFileTime(handle_.Get(), creation ? &c : nullptr, last_access ? &a : nullptr,
                       last_write ? &w : nullptr) != 0;
  }

  std::optional<FileStamp> Stamp() override;

 private:
  ScopedHandle handle_;
};

// A stamp is taken on every profile call, so it must be cheap: the size and
// the times only. Asking for the file index (GetFileInformationByHandle)
// costs a volume query each time, which under Wine takes milliseconds. A
// file put in place of another is told apart by its creation time, kept in
// change_time (Wine reports the status-change time there, which serves as
// well); file_id stays 0.
FileStamp StampOf(uint64_t size, const FILETIME& creation, const FILETIME& last_write) {
  FileStamp stamp;
  stamp.size = size;
  stamp.write_time = TicksOf(last_write);
  stamp.change_time = TicksOf(creation);
  return stamp;
}

std::optional<FileStamp> StampOf(HANDLE handle) {
  FILETIME creation, last_access, last_write;
  LARGE_INTEGER size;
  if (!GetFileTime(handle, &creation, &last_access, &last_write) || !GetFileSizeEx(handle, &size))
    return std::nullopt;
  return StampOf(static_cast<uint64_t>(size.QuadPart), creation, last_write);
}

std::optional<FileStamp> Win32File::Stamp() { return StampOf(handle_.Get()); }

Status LastStatus() { return StatusFromError(GetLastError()); }

Status Result(BOOL ok) { return ok ? Status::kOk : LastStatus(); }

/// A path as the wide calls take it. A path with no exact UTF-16 form names
/// nothing the system has: the caller reports it as not found.
std::optional<std::wstring> Wide(std::string_view path) { return WideFromShiftJis(path); }

/// Runs a wide call on a converted path; NotFound when the path does not
/// convert.
template <typename Call>
Status OnPath(std::string_view path, Call call) {
  std::optional<std::wstring> wide = Wide(path);
  if (!wide) return Status::kNotFound;
  return Result(call(wide->c_str()));
}

/// True when the path's last byte is a backslash or slash standing at the
/// start of a character: in "C:\dir\表" the final 0x5C is the second byte
/// of a double-byte character.
bool EndsWithSeparator(std::string_view path) {
  size_t i = 0, last_start = std::string_view::npos;
  while (i < path.size()) {
    last_start = i;
    i += IsDBCSLeadByteEx(kShiftJis, static_cast<BYTE>(path[i])) ? 2 : 1;
  }
  return last_start == path.size() - 1 && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

std::unique_ptr<File> Win32FileSystem::Open(std::string_view path, OpenMode mode,
                                            Status* status) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::kReadShared:
      access = GENERIC_READ;
      break;
    case OpenMode::kCreateAlways:
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::kReadWriteAlways:
      disposition = OPEN_ALWAYS;
      break;
    case OpenMode::kReadWriteExclusive:
      share = 0;
      break;
    case OpenMode::kHoldExclusive:
      share = 0;
      disposition = OPEN_ALWAYS;
      break;
  }
  std::optional<std::wstring> wide = Wide(path);
  if (!wide) {
    if (status) *status = Status::kNotFound;
    return nullptr;
  }
  ScopedHandle handle(CreateFileW(wide->c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.IsValid()) {
    if (status) *status = LastStatus();
    return nullptr;
  }
  if (status) *status = Status::kOk;
  return std::make_unique<Win32File>(std::move(handle));
}

std::optional<uint32_t> Win32FileSystem::Attributes(std::string_view path) {
  std::optional<std::wstring> wide = Wide(path);
  if (!wide) return std::nullopt;
  DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

Status Win32FileSystem::SetAttributes(std::string_view path, uint32_t attributes) {
  return OnPath(path, [attributes](const wchar_t* p) { return SetFileAttributesW(p, attributes); });
}

Status Win32FileSystem::MakeDirectory(std::string_view path) {
  return OnPath(path, [](const wchar_t* p) { return CreateDirectoryW(p, nullptr); });
}

Status Win32FileSystem::RemoveEmptyDirectory(std::string_view path) {
  return OnPath(path, [](const wchar_t* p) { return RemoveDirectoryW(p); });
}

Status Win32FileSystem::Unlink(std::string_view path) {
  return OnPath(path, [](const wchar_t* p) { return DeleteFileW(p); });
}

Status Win32FileSystem::Copy(std::string_view source, std::string_view target,
                             bool fail_if_exists) {
  std::optional<std::wstring> from = Wide(source), to = Wide(target);
  if (!from || !to) return Status::kNotFound;
  return Result(CopyFileW(from->c_str(), to->c_str(), fail_if_exists));
}

Status Win32FileSystem::Rename(std::string_view source, std::string_view target) {
  std::optional<std::wstring> from = WideFromShiftJis(source);
  std::optional<std::wstring> to = WideFromShiftJis(target);
  if (!from || !to) return Status::kNotFound;
  // No MOVEFILE_REPLACE_EXISTING: an existing target is never replaced, and
  // ERROR_ALREADY_EXISTS comes back instead.
  return Result(MoveFileExW(from->c_str(), to->c_str(), 0));
}

bool Win32FileSystem::ProbeFile(std::string_view path) {
  std::optional<uint32_t> attributes = Attributes(path);
  return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<FileStamp> Win32FileSystem::Stamp(std::string_view path) {
  std::optional<std::wstring> wide = Wide(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return StampOf((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, data.ftCreationTime,
                 data.ftLastWriteTime);
}

bool Win32FileSystem::ListDirectory(std::string_view path,
                                    const std::function<void(const DirEntry&)>& visit) {
  std::string pattern(path);
  pattern += EndsWithSeparator(path) ? "*" : "\\*";
  std::optional<std::wstring> wide_pattern = Wide(pattern);
  if (!wide_pattern) return false;
  WIN32_FIND_DATAW found;
  ScopedFindHandle search(FindFirstFileW(wide_pattern->c_str(), &found));
  if (!search.IsValid()) {
    // An existing folder with nothing in it (a drive's root has no "." or
    // "..") is a folder that can be read.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  std::vector<DirEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirEntry entry;
    entry.attributes = found.dwFileAttributes;
    entry.size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    entry.last_write.ticks = TicksOf(found.ftLastWriteTime);
    // Never the ANSI listing's best fit: U+00A5 would come back as a
    // backslash, U+2215 as a slash.
    if (std::optional<std::string> exact = ShiftJisFromWide(name)) {
      entry.name = std::move(*exact);
    } else {
      entry.name = ShiftJisStandIn(name);
      entry.exact_name = false;
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search.Get(), &found));
  for (const DirEntry& entry : entries) visit(entry);
  return true;
}

}  // namespace platform::win32
