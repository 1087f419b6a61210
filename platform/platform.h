// The narrow boundary between the platform-free core and the operating system.
//
// Everything the core needs from the system goes through one of the interfaces
// below. Two backends implement them: platform/win32 (the real Win32 API, for
// the Windows programs) and platform/posix (Linux, mapping Windows-style paths
// the way Wine maps them). The build picks one; nothing here tests _WIN32.
//
// Texts and paths are byte strings in code page 932 (Shift-JIS), Windows-style,
// with backslashes. Each backend converts at its own edge.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Outcome of a file-system operation, reduced to what callers distinguish.
enum class Status {
  kOk,
  kNotFound,       // the file, folder or a parent is missing
  kAccessDenied,   // access denied: a read-only file or folder, a folder given to a file op
  kAlreadyExists,  // a file or folder of that name is already there
  kDiskFull,
  kInUse,          // another program holds it open without sharing what this call needs
  kFailed,         // anything else: a folder not empty, a file in use, ...
};

/// File attribute bits, with the Win32 values.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
/// A symbolic link or junction (the entry itself, not what it points to).
inline constexpr uint32_t kAttrReparsePoint = 0x400;

/// A point in time as 100-ns intervals since 1601-01-01 (a Win32 FILETIME).
struct FileTime {
  uint64_t ticks = 0;
  friend bool operator==(FileTime, FileTime) = default;
};

/// A broken-down calendar time (a Win32 SYSTEMTIME without the weekday).
/// month is 1..12.
struct SystemTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0,
      milliseconds = 0;
};

/// What identifies one state of a file's contents cheaply: if any field
/// differs, the file was changed. Used to validate caches of file contents.
struct FileStamp {
  uint64_t size = 0;
  uint64_t write_time = 0;  // finest resolution the system offers
  uint64_t change_time = 0; // status-change time (POSIX) or creation time (Win32)
  uint64_t file_id = 0;     // inode where cheap to get (POSIX); else 0
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// How a file is opened. The names say what the Win32 CreateFileW call is.
enum class OpenMode {
  /// GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING.
  kReadShared,
  /// GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
  /// CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL: created, or truncated if it exists.
  kCreateAlways,
  /// GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
  /// OPEN_ALWAYS: opened, or created empty if missing. Not truncated.
  kReadWriteAlways,
  /// GENERIC_READ | GENERIC_WRITE, no sharing, OPEN_EXISTING.
  kReadWriteExclusive,
  /// Held for the owner's whole life: GENERIC_READ | GENERIC_WRITE, no
  /// sharing, OPEN_ALWAYS (created empty when missing, never truncated).
  /// While one handle holds a file so, every other open of it fails with
  /// kInUse, in this process and in any other.
  kHoldExclusive,
};

/// An open file. Closed by its destructor.
class File {
 public:
  virtual ~File() = default;
  /// Reads up to n bytes at the current position; the count read, 0 at the
  /// end, -1 on error.
  virtual int64_t Read(void* buffer, size_t n) = 0;
  /// Writes n bytes at the current position; false unless all were written.
  virtual bool Write(const void* buffer, size_t n) = 0;
  /// origin: 0 = from the start, 1 = from the current position, 2 = from the end.
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Size() = 0;
  /// Cuts the file at the current position.
  virtual bool Truncate() = 0;
  /// Any pointer may be null.
  virtual bool GetTimes(FileTime* creation, FileTime* last_access,
                        FileTime* last_write) = 0;
  /// A null pointer leaves that time as it is.
  virtual bool SetTimes(const FileTime* creation, const FileTime* last_access,
                        const FileTime* last_write) = 0;
  /// The stamp of the file as it is now (after this handle's own writes).
  virtual std::optional<FileStamp> Stamp() = 0;
};

struct DirEntry {
  std::string name;  // bare name, code page 932
  uint32_t attributes = 0;
  /// False when the system's name has no exact code-page-932 form. `name`
  /// then stands for it in messages only, with '?' for what it lacks, and
  /// must never be made into a path: it could name another file.
  bool exact_name = true;
  /// The size and last-write time, as the listing gives them (for a
  /// symbolic link: the link's own).
  uint64_t size = 0;
  FileTime last_write;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> Open(std::string_view path, OpenMode mode,
                                     Status* status = nullptr) = 0;
  /// The attribute bits, or nullopt when the path does not exist. A symbolic
  /// link or junction has kAttrReparsePoint besides its target's folder bit.
  virtual std::optional<uint32_t> Attributes(std::string_view path) = 0;
  virtual Status SetAttributes(std::string_view path, uint32_t attributes) = 0;
  /// Creates one folder; the parent must exist.
  virtual Status MakeDirectory(std::string_view path) = 0;
  /// Removes one empty folder.
  virtual Status RemoveEmptyDirectory(std::string_view path) = 0;
  /// Deletes one file. A read-only file gives AccessDenied.
  virtual Status Unlink(std::string_view path) = 0;
  /// Copies a file's contents and attributes; with fail_if_exists false an
  /// existing target is replaced.
  virtual Status Copy(std::string_view source, std::string_view target,
                      bool fail_if_exists) = 0;
  /// Renames a file (MoveFileExW without flags): contents, times and
  /// attributes go with it, a read-only file too. AlreadyExists when
  /// something is already there under the new name; never replaces it.
  virtual Status Rename(std::string_view source, std::string_view target) = 0;
  /// True when a file (not a folder) is at path, whatever the path's length.
  virtual bool ProbeFile(std::string_view path) = 0;
  /// The stamp of a file by path; nullopt when it does not exist.
  virtual std::optional<FileStamp> Stamp(std::string_view path) = 0;
  /// Calls visit for every entry of a folder except "." and "..", in no
  /// particular order. A name the code page cannot hold exactly comes with
  /// exact_name false. A symbolic link or junction comes with
  /// kAttrReparsePoint. False when the folder cannot be read. Names are the
  /// system's: a caller that makes paths of them checks them first
  /// (ListFolder in the utility library does).
  virtual bool ListDirectory(std::string_view path,
                             const std::function<void(const DirEntry&)>& visit) = 0;
};

/// A registry key as its backend numbers it: a root (with the Win32 values
/// of the roots) or a key a RegKey holds open. A handle never closes
/// anything; kNoKey is no key.
using RegHandle = uintptr_t;
inline constexpr RegHandle kNoKey = 0;
inline constexpr RegHandle kHkeyCurrentUser = 0x80000001u;
inline constexpr RegHandle kHkeyLocalMachine = 0x80000002u;
inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kRegSz = 1;

class Registry;

/// An opened registry key: move-only, closed by the registry that opened it
/// when its owner goes (or at Close). Empty, and false, when the key did not
/// open.
class RegKey {
 public:
  RegKey() = default;
  /// Takes over `handle`, opened by `registry`.
  RegKey(Registry& registry, RegHandle handle) : registry_(&registry), handle_(handle) {}
  RegKey(RegKey&& other) noexcept
      : registry_(other.registry_), handle_(std::exchange(other.handle_, kNoKey)) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) {
      Close();
      registry_ = other.registry_;
      handle_ = std::exchange(other.handle_, kNoKey);
    }
    return *this;
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Close(); }

  explicit operator bool() const { return handle_ != kNoKey; }
  /// The key for the registry's calls while the owner holds it open.
  RegHandle handle() const { return handle_; }
  /// Closes the key now; the owner is empty afterwards.
  inline void Close();

 private:
  Registry* registry_ = nullptr;
  RegHandle handle_ = kNoKey;
};

class Registry {
 public:
  virtual ~Registry() = default;
  /// RegOpenKeyExA below a root or an opened key: the opened key, or an
  /// empty one.
  virtual RegKey OpenKey(RegHandle root, std::string_view subkey, uint32_t access) = 0;
  /// RegQueryValueExA: the value's data exactly as that call delivers it
  /// (for a string, its code-page-932 bytes and the terminating NUL), and
  /// its type. nullopt when the key or the value is missing.
  virtual std::optional<std::string> QueryValue(RegHandle key, std::string_view name,
                                                uint32_t* type) = 0;

 protected:
  /// RegCloseKey: called by RegKey only, once for each key it was given.
  virtual void CloseKey(RegHandle key) = 0;
  friend class RegKey;
};

inline void RegKey::Close() {
  if (handle_ != kNoKey) registry_->CloseKey(std::exchange(handle_, kNoKey));
}

/// A window of the platform, opaque to the core. 0 is no window.
using WindowHandle = uintptr_t;

/// Message box button and icon flags and results, with the Win32 values.
inline constexpr unsigned kMbOk = 0x0, kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10, kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  /// A modal message box; returns the id of the button pressed.
  virtual int ShowMessage(WindowHandle owner, std::string_view text,
                          std::string_view caption, unsigned flags) = 0;
};

/// The description of a shell shortcut, filled and owned by the caller.
struct TShortcutSetting {
  std::string LinkPath;          // the .lnk file to write; its folder must exist
  std::string TargetPath;        // what the shortcut starts
  std::string WorkingDirectory;  // start folder of the started program
  std::string Arguments;         // may be empty
  int32_t ShowCmd = 1;           // ShowWindow code; 1 = SW_SHOWNORMAL
  std::string Description;       // may be empty
};

class Shell {
 public:
  virtual ~Shell() = default;
  /// Start and end of the component object model for the program's lifetime.
  virtual void Initialize() = 0;
  virtual void Uninitialize() = 0;
  /// The current user's Start-menu Programs folder, without a trailing
  /// backslash; empty on failure.
  virtual std::string ProgramsFolder() = 0;
  /// The current user's local application-data folder, where only that
  /// user can write, without a trailing backslash: the programs keep their
  /// own state there. Empty when there is none.
  virtual std::string LocalAppDataFolder() = 0;
  /// Writes a shell-link file; true when the shell-link object could be made.
  virtual bool CreateShortcut(const TShortcutSetting& setting) = 0;
};

/// A block of shared memory published under a name; it stays readable by
/// other processes, by that name, until the object is destroyed.
class SharedBlock {
 public:
  virtual ~SharedBlock() = default;
};

/// The top-level windows of the user's desktop and the named shared memory
/// through which the programs talk to other applications' windows.
class Desktop {
 public:
  virtual ~Desktop() = default;
  /// Creates (or opens, when one of that name exists) a paging-file mapping
  /// of `size` bytes named `name`, read-write, and copies `bytes` to its start
  /// (size >= bytes.size()). A new block is zero-filled. Null on failure.
  virtual std::unique_ptr<SharedBlock> PublishBlock(std::string_view name,
                                                    std::string_view bytes,
                                                    uint32_t size) = 0;
  /// Calls visit for every top-level window, in the system's order.
  virtual void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) = 0;
  /// The window's class name and title as code-page-932 texts of at most
  /// 1,023 bytes; nullopt when they cannot be read.
  virtual std::optional<std::string> WindowClassName(WindowHandle window) = 0;
  virtual std::optional<std::string> WindowTitle(WindowHandle window) = 0;
  /// Sends a message with both parameters 0 and waits a bounded time for
  /// the window's answer: the window procedure's result, or nullopt when no
  /// answer came (the window hangs, or did not answer in time). A window
  /// that does not answer never holds the caller up for longer than that.
  virtual std::optional<intptr_t> SendToWindow(WindowHandle window, uint32_t message) = 0;
};

/// A named mutex held by this process; released by its destructor.
class NamedMutex {
 public:
  virtual ~NamedMutex() = default;
};

class System {
 public:
  virtual ~System() = default;
  /// The temporary folder, ending with a backslash; empty when the system
  /// gives none, or one too long or with no exact code-page-932 form.
  virtual std::string TempPath() = 0;
  /// The full path of the running program; empty when it cannot be had
  /// whole and exactly in code page 932.
  virtual std::string ProgramPath() = 0;
  /// GetTickCount.
  virtual uint32_t TickCount() = 0;
  /// SystemTimeToFileTime followed by LocalFileTimeToFileTime: a local
  /// calendar time as UTC; nullopt when the fields do not form a valid time.
  virtual std::optional<FileTime> LocalToUtc(const SystemTime& local) = 0;
  /// CreateMutexA: the mutex, and whether it existed before (another process
  /// holds it). Null when it could not be made at all.
  virtual std::unique_ptr<NamedMutex> CreateNamedMutex(std::string_view name,
                                                       bool* already_existed) = 0;
  /// Starts a program with a command line. When wait is set, waits for it to
  /// end and gives its exit code; otherwise 0 once it started. -1 when it
  /// could not be started.
  virtual int RunProcess(std::string_view command_line, int show_cmd, bool wait) = 0;
  /// CompareStringA(LOCALE_USER_DEFAULT, 0, a, n, b, n) == CSTR_EQUAL.
  virtual bool TextEqual(std::string_view a, std::string_view b) = 0;
  /// CharLowerBuffA over the whole text: same length.
  virtual std::string LowerAnsi(std::string_view text) = 0;
  /// Code page 932 to UTF-16 and back, leniently, whatever the system's ANSI
  /// code page (MultiByteToWideChar / WideCharToMultiByte with code page 932
  /// and no flags): for texts that are shown or checked by a round trip.
  virtual std::u16string AnsiToWide(std::string_view text) = 0;
  virtual std::string WideToAnsi(std::u16string_view text) = 0;
  /// GetWindowsDirectoryA: the Windows folder, without a trailing backslash
  /// ("C:\\windows"); empty on failure.
  virtual std::string WindowsDirectory() = 0;
  /// Writes text to the process's standard error as it is, in the console's
  /// encoding; nothing when the process has no standard error.
  virtual void WriteStandardError(std::string_view text) = 0;
};

/// The set of services the process uses. Each pointer of Current() is never
/// null; a replacement given to ScopedServices may leave any of them null.
struct Services {
  FileSystem* fs;
  Registry* registry;
  UserInterface* ui;
  Shell* shell;
  System* system;
  Desktop* desktop = nullptr;
};

/// The services of the real backend the build chose (defined once per backend).
Services RealServices();

/// The services in use: the real ones unless a test substituted others.
Services& Current();

/// Substitutes services for the lifetime of the object (tests). Fields left
/// null keep the services in use before.
class ScopedServices {
 public:
  explicit ScopedServices(const Services& replacement);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services saved_;
};

}  // namespace platform
