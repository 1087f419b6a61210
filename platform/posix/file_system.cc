#include "platform/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/case_index.h"
#include "platform/posix/codec.h"
#include "platform/posix/errors.h"
#include "platform/posix/fd.h"
#include "platform/posix/file_time.h"
#include "platform/posix/paths.h"

namespace platform::posix {
namespace {

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

uint32_t AttributesOf(const struct stat& st) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (IsReadOnly(st)) attributes |= kAttrReadOnly;
  return attributes ? attributes : kAttrNormal;
}

/// The attributes of the entry at `link_st` (taken without following a link):
/// a symbolic link has the reparse-point bit, and the folder bit when it
/// leads to a folder (`target_st`, null when it leads nowhere), as a
/// directory link on Windows has.
uint32_t LinkAwareAttributes(const struct stat& link_st, const struct stat* target_st) {
  if (!S_ISLNK(link_st.st_mode)) return AttributesOf(link_st);
  uint32_t attributes = kAttrReparsePoint;
  if (target_st && S_ISDIR(target_st->st_mode)) attributes |= kAttrDirectory;
  return attributes;
}

uint64_t Nanoseconds(const timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

FileStamp StampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
          static_cast<uint64_t>(st.st_ino)};
}

FileTime FromStatx(const statx_timestamp& t) { return ToFileTime(t.tv_sec, t.tv_nsec); }

class PosixFile : public File {
 public:
  explicit PosixFile(ScopedFd fd) : fd_(std::move(fd)) {}

  int64_t Read(void* buffer, size_t n) override {
    for (;;) {
      ssize_t got = read(fd_.get(), buffer, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

  bool Write(const void* buffer, size_t n) override { return WriteAll(fd_.get(), buffer, n); }

  bool Seek(int64_t offset, int origin) override {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return false;
    return lseek(fd_.get(), offset, kWhence[origin]) != -1;
  }

  int64_t Tell() override { return lseek(fd_.get(), 0, SEEK_CUR); }

  int64_t Size() override {
    struct stat st;
    return fstat(fd_.get(), &st) == 0 ? st.st_size : -1;
  }

  bool Truncate() override {
    off_t at = lseek(fd_.get(), 0, SEEK_CUR);
    return at != -1 && ftruncate(fd_.get(), at) == 0;
  }

  bool GetTimes(FileTime* creation, FileTime* last_access, FileTime* last_write) override {
    struct statx sx;
    if (statx(fd_.get(), "", AT_EMPTY_PATH, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) != 0)
      return false;
    if (creation)
      *creation = FromStatx((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
    if (last_access) *last_access = FromStatx(sx.stx_atime);
    if (last_write) *last_write = FromStatx(sx.stx_mtime);
    return true;
  }

  bool SetTimes(const FileTime*, const FileTime* last_access,
                const FileTime* last_write) override {
    // The creation time cannot be set on Linux; it is accepted and ignored.
    timespec times[2];
    times[0] = last_access ? ToTimespec(*last_access) : timespec{0, UTIME_OMIT};
    times[1] = last_write ? ToTimespec(*last_write) : timespec{0, UTIME_OMIT};
    return futimens(fd_.get(), times) == 0;
  }

  std::optional<FileStamp> Stamp() override {
    struct stat st;
    if (fstat(fd_.get(), &st) != 0) return std::nullopt;
    return StampOf(st);
  }

 private:
  ScopedFd fd_;
};

/// Copies everything from one descriptor to another; the errno of a failure.
int CopyContents(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return errno;
  }
}

/// Empties a file that has contents. A file just made is left alone: on
/// ext4 truncating even an empty file makes its close start a write-back,
/// which doubles the time of extracting many small files.
bool TruncateIfNotEmpty(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return st.st_size == 0 || ftruncate(fd, 0) == 0;
}

/// A listed name in code page 932: exact when it converts both ways, else a
/// stand-in for messages (AnsiStandIn).
DirEntry ListedEntry(std::string_view utf8, uint32_t attributes) {
  DirEntry entry;
  entry.attributes = attributes;
  if (std::optional<std::string> ansi = Utf8ToAnsi(utf8)) {
    entry.name = std::move(*ansi);
  } else {
    entry.name = AnsiStandIn(utf8);
    entry.exact_name = false;
  }
  return entry;
}

/// stat or lstat of `native`; when nothing is there, the path is looked for
/// again without regard to letter case (CaseIndex) and `native` becomes
/// what was found, or the path with its existing folders as they are spelt
/// on disk. False, with errno, when nothing is found either way.
bool StatFound(std::string& native, struct stat* st, bool follow_link) {
  auto look = [&] { return (follow_link ? stat(native.c_str(), st) : lstat(native.c_str(), st)) == 0; };
  if (look()) return true;
  if (errno != ENOENT) return false;
  std::string found = TheCaseIndex().ResolveMissing(native);
  if (found == native) {
    errno = ENOENT;
    return false;
  }
  native = std::move(found);
  return look();
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(std::string_view path, OpenMode mode,
                                            Status* status) {
  Status ignored;
  Status& result = status ? *status : ignored;
  std::optional<std::string> native = NativePath(path);
  if (!native) {
    result = Status::kNotFound;
    return nullptr;
  }
  const bool writes = mode != OpenMode::kReadShared;
  struct stat st;
  const bool existed = StatFound(*native, &st, true);
  if (existed && (S_ISDIR(st.st_mode) || (writes && IsReadOnly(st)))) {
    // CreateFileA refuses folders, and writing to read-only files, even where
    // the kernel would let root through.
    result = Status::kAccessDenied;
    return nullptr;
  }
  const bool exclusive =
      mode == OpenMode::kReadWriteExclusive || mode == OpenMode::kHoldExclusive;
  // Never blocking on a pipe or a device put in a file's place: whatever is
  // no regular file is refused once it is open (an open of a regular file
  // ignores O_NONBLOCK).
  int flags = O_CLOEXEC | O_NONBLOCK | (writes ? O_RDWR : O_RDONLY);
  if (mode == OpenMode::kCreateAlways || mode == OpenMode::kReadWriteAlways ||
      mode == OpenMode::kHoldExclusive)
    flags |= O_CREAT;
  ScopedFd fd(open(native->c_str(), flags, 0666));
  if (!fd.ok()) {
    result = StatusFromErrno(errno);
    return nullptr;
  }
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result = Status::kAccessDenied;
    return nullptr;
  }
  // Lock before truncating: a file held exclusively elsewhere stays intact.
  if (flock(fd.get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    result = errno == EWOULDBLOCK ? Status::kInUse : StatusFromErrno(errno);
    return nullptr;
  }
  if (mode == OpenMode::kCreateAlways && !TruncateIfNotEmpty(fd.get())) {
    result = StatusFromErrno(errno);
    return nullptr;
  }
  if (!existed) TheCaseIndex().Created(*native);
  result = Status::kOk;
  return std::make_unique<PosixFile>(std::move(fd));
}

std::optional<uint32_t> PosixFileSystem::Attributes(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  struct stat st;
  if (!native || !StatFound(*native, &st, false)) return std::nullopt;
  if (!S_ISLNK(st.st_mode)) return AttributesOf(st);
  struct stat target;
  return LinkAwareAttributes(st, stat(native->c_str(), &target) == 0 ? &target : nullptr);
}

Status PosixFileSystem::SetAttributes(std::string_view path, uint32_t attributes) {
  std::optional<std::string> native = NativePath(path);
  if (!native) return Status::kNotFound;
  struct stat st;
  if (!StatFound(*native, &st, true)) return StatusFromErrno(errno);
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(native->c_str(), mode) == 0 ? Status::kOk : StatusFromErrno(errno);
}

Status PosixFileSystem::MakeDirectory(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  if (!native) return Status::kNotFound;
  struct stat st;
  if (StatFound(*native, &st, false)) return Status::kAlreadyExists;
  if (mkdir(native->c_str(), 0777) != 0) return StatusFromErrno(errno);
  TheCaseIndex().Created(*native);
  return Status::kOk;
}

Status PosixFileSystem::RemoveEmptyDirectory(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  if (!native) return Status::kNotFound;
  struct stat st;
  if (!StatFound(*native, &st, false)) return StatusFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return Status::kFailed;  // ERROR_DIRECTORY
  if (IsReadOnly(st)) return Status::kAccessDenied;
  if (rmdir(native->c_str()) == 0) {
    TheCaseIndex().Removed(*native);
    return Status::kOk;
  }
  // A folder that is not empty is ERROR_DIR_NOT_EMPTY on Windows.
  if (errno == ENOTEMPTY || errno == EEXIST) return Status::kFailed;
  return StatusFromErrno(errno);
}

Status PosixFileSystem::Unlink(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  if (!native) return Status::kNotFound;
  struct stat st;
  if (!StatFound(*native, &st, false)) return StatusFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return Status::kAccessDenied;
  // A symbolic link has no write bit of its own; it is deleted, not its target.
  if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) return Status::kAccessDenied;
  if (unlink(native->c_str()) != 0) return StatusFromErrno(errno);
  TheCaseIndex().Removed(*native);
  return Status::kOk;
}

Status PosixFileSystem::Copy(std::string_view source, std::string_view target,
                             bool fail_if_exists) {
  std::optional<std::string> from = NativePath(source);
  std::optional<std::string> to = NativePath(target);
  if (!from || !to) return Status::kNotFound;
  struct stat found_st;
  StatFound(*from, &found_st, true);
  const bool target_existed = StatFound(*to, &found_st, true);
  ScopedFd in(open(from->c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return StatusFromErrno(errno);
  struct stat source_st;
  if (fstat(in.get(), &source_st) != 0) return StatusFromErrno(errno);
  if (S_ISDIR(source_st.st_mode)) return Status::kAccessDenied;

  struct stat target_st;
  if (stat(to->c_str(), &target_st) == 0) {
    if (fail_if_exists) return Status::kAlreadyExists;
    if (S_ISDIR(target_st.st_mode) || IsReadOnly(target_st)) return Status::kAccessDenied;
    // Copying a file onto itself would truncate it first; Windows refuses.
    if (target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino)
      return Status::kAccessDenied;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fail_if_exists ? O_EXCL : O_TRUNC);
  ScopedFd out(open(to->c_str(), flags, 0666));
  if (!out.ok()) return StatusFromErrno(errno);

  int error = CopyContents(in.get(), out.get());
  if (error == 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, source_st.st_mtim};
    if (futimens(out.get(), times) != 0 || fchmod(out.get(), source_st.st_mode & 07777) != 0)
      error = errno;
  }
  if (error != 0) {
    unlink(to->c_str());
    return StatusFromErrno(error);
  }
  if (!target_existed) TheCaseIndex().Created(*to);
  return Status::kOk;
}

Status PosixFileSystem::Rename(std::string_view source, std::string_view target) {
  std::optional<std::string> from = NativePath(source);
  std::optional<std::string> to = NativePath(target);
  if (!from || !to) return Status::kNotFound;
  struct stat st;
  if (!StatFound(*from, &st, false)) return StatusFromErrno(errno);
  // A folder moves as MoveFileExW moves it, with everything in it; the
  // kept names of a folder inside it are dropped when next used (its
  // identity no longer matches).
  struct stat target_st;
  if (StatFound(*to, &target_st, false)) return Status::kAlreadyExists;
  if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) != 0)
    return StatusFromErrno(errno);
  TheCaseIndex().Removed(*from);
  TheCaseIndex().Created(*to);
  return Status::kOk;
}

bool PosixFileSystem::ProbeFile(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  struct stat st;
  return native && StatFound(*native, &st, true) && S_ISREG(st.st_mode);
}

std::optional<FileStamp> PosixFileSystem::Stamp(std::string_view path) {
  std::optional<std::string> native = NativePath(path);
  struct stat st;
  if (!native || !StatFound(*native, &st, true)) return std::nullopt;
  return StampOf(st);
}

bool PosixFileSystem::ListDirectory(std::string_view path,
                                    const std::function<void(const DirEntry&)>& visit) {
  std::optional<std::string> native = NativePath(path);
  if (!native) return false;
  DIR* dir = opendir(native->c_str());
  if (!dir && errno == ENOENT) {
    struct stat st;
    if (StatFound(*native, &st, true)) dir = opendir(native->c_str());
  }
  if (!dir) return false;
  // Gathered first, so a visitor may delete entries while it is called.
  std::vector<DirEntry> entries;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    uint32_t attributes = kAttrNormal;
    const bool stated = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (stated) {
      struct stat target;
      const bool link = S_ISLNK(st.st_mode);
      attributes = LinkAwareAttributes(
          st, link && fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 ? &target : nullptr);
    }
    DirEntry listed = ListedEntry(name, attributes);
    if (stated) {
      listed.size = static_cast<uint64_t>(st.st_size);
      listed.last_write = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    entries.push_back(std::move(listed));
  }
  closedir(dir);
  for (const DirEntry& entry : entries) visit(entry);
  return true;
}

}  // namespace platform::posix
