/*
 * Implements the POSIX System services mostly by delegation. Paths come from the private temporary
 * folder and /proc/self/exe, turned into core form by CorePath. Times come from the monotonic
 * clock and the calendar helpers, and text from the code page 932 codecs. Failures become empty
 * strings or nullopt.
 */
#include "platform/posix/system.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/codec.h"
#include "platform/posix/local_time.h"
#include "platform/posix/lower_ansi.h"
#include "platform/posix/paths.h"
#include "platform/posix/temp_folder.h"

namespace platform::posix {

std::string PosixSystem::TempPath() {
  std::optional<std::string> folder = UserTempFolder();
  if (!folder) return "";
  // The appended slash gives the core form its trailing backslash. A path CorePath cannot convert
  // yields an empty string.
  return CorePath(*folder + "/").value_or("");
}

std::string PosixSystem::ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink writes no NUL and truncates silently, so a result that fills the whole buffer may be
  // cut and is refused.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  return CorePath(std::string_view(buffer, static_cast<size_t>(n))).value_or("");
}

uint32_t PosixSystem::TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Kept in 64 bits so that seconds times 1000 cannot overflow before the cast.
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  return static_cast<uint32_t>(ms);  // wraps like GetTickCount after 49.7 days
}

std::optional<FileTime> PosixSystem::LocalToUtc(const SystemTime& local) {
  std::optional<FileTime> ticks = CalendarToFileTime(local);
  if (!ticks) return std::nullopt;
  return LocalToUtcNow(*ticks);
}

bool PosixSystem::TextEqual(std::string_view a, std::string_view b) { return a == b; }

std::string PosixSystem::LowerAnsi(std::string_view text) { return LowerCp932(text); }

std::u16string PosixSystem::AnsiToWide(std::string_view text) { return AnsiToUtf16Lenient(text); }

std::string PosixSystem::WideToAnsi(std::u16string_view text) { return Utf16ToAnsiLenient(text); }

std::string PosixSystem::WindowsDirectory() { return "C:\\windows"; }

void PosixSystem::WriteStandardError(std::string_view text) {
  const std::string utf8 = AnsiToUtf8Lenient(text);
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const ssize_t n = write(2, rest.data(), rest.size());
    // An interrupted write is retried. A short write continues with the rest. Any other error, or
    // zero bytes written, drops the remainder.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace platform::posix
