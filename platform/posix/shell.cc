/*
 * Locates per-user folders under the Wine prefix's C: drive and writes shell-link files.
 * ProgramsFolder and LocalAppDataFolder build ANSI paths from the user name, create the native
 * folders as needed, and return an empty string on any failure. LocalAppDataFolder falls back to a
 * private folder under $HOME when the drive or user name is missing. CreateShortcut serializes the
 * link and writes it wherever its path maps natively.
 */
#include "platform/posix/shell.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/codec.h"
#include "platform/posix/fd.h"
#include "platform/posix/paths.h"
#include "platform/posix/shell_link.h"

namespace platform::posix {
namespace {

/// The name Wine gives the user's profile folder.
std::string WineUserName() {
  // USER comes first. When it is unset or empty, the passwd entry of the effective user is used,
  // and the result is "" when neither exists, which callers treat as having no user folder.
  if (const char* user = getenv("USER"); user && *user) return user;
  if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
  return "";
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Creates a native folder and the missing ones above it, each with `mode`.
bool MakeFolders(const std::string& native, mode_t mode = 0777) {
  // Tries each prefix ending before a slash, starting after the leading one, so /a/b/c tries /a,
  // /a/b, then the whole path once find gives npos. EEXIST is accepted for a folder made
  // meanwhile, and mode applies only to folders this call creates, subject to the umask.
  for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
    std::string part = native.substr(0, slash);
    if (!IsFolder(part) && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string PosixShell::ProgramsFolder() {
  std::optional<std::string> drive = NativePath("C:\\");
  std::optional<std::string> user = Utf8ToAnsi(WineUserName());
  // The C: drive must exist and the user name must have a non-empty ANSI form; otherwise no folder
  // is offered.
  if (!drive || !IsFolder(*drive) || !user || user->empty()) return "";
  const std::string folder =
      "C:\\users\\" + *user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  std::optional<std::string> native = NativePath(folder);
  if (!native || !MakeFolders(*native)) return "";
  return folder;
}

std::string PosixShell::LocalAppDataFolder() {
  std::optional<std::string> drive = NativePath("C:\\");
  std::optional<std::string> user = Utf8ToAnsi(WineUserName());
  if (drive && IsFolder(*drive) && user && !user->empty()) {
    const std::string folder = "C:\\users\\" + *user + "\\AppData\\Local";
    std::optional<std::string> native = NativePath(folder);
    if (native && MakeFolders(*native, 0700)) return folder;
    return "";
  }
  // No prefix to follow: a folder of the home that only its owner opens.
  const char* home = getenv("HOME");
  // HOME must be an absolute path.
  if (!home || *home != '/') return "";
  const std::string native = std::string(home) + "/.local/state/orvela";
  struct stat st;
  // After creation the folder must be a real directory (lstat, so not a symlink) owned by the
  // effective user with no group or other permission bits; otherwise it is refused.
  if (!MakeFolders(native, 0700) || lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != geteuid() || (st.st_mode & 0077) != 0)
    return "";
  // The folder is mapped back to a core path, and the result is empty when it has no such form.
  return CorePath(native).value_or("");
}

bool PosixShell::CreateShortcut(const TShortcutSetting& setting) {
  ShellLink link;
  link.target_ansi = setting.TargetPath;
  link.target = AnsiToUtf16Lenient(setting.TargetPath);
  link.working_dir = AnsiToUtf16Lenient(setting.WorkingDirectory);
  link.arguments = AnsiToUtf16Lenient(setting.Arguments);
  link.description = AnsiToUtf16Lenient(setting.Description);
  link.show_cmd = setting.ShowCmd;
  const std::string bytes = SerializeShellLink(link);

  // A link path with no native form is skipped. The result is true whether or not the file was
  // opened and written.
  if (std::optional<std::string> native = NativePath(setting.LinkPath)) {
    ScopedFd file(open(native->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.ok()) WriteAll(file.get(), bytes.data(), bytes.size());
  }
  return true;
}

}  // namespace platform::posix
