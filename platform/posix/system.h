// The system services of the POSIX backend.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

class PosixSystem : public System {
 public:
  /// The user's private folder of the temporary folder ($TMPDIR, else /tmp):
  /// `<tmp>/orvela-<uid>/`, made with mode 0700 and used only when it is a
  /// real folder of this user closed to everyone else; otherwise a fresh
  /// mkdtemp folder, kept for the rest of the process (see
  /// PrivateTempFolder). In core form with a trailing backslash, e.g.
  /// "\tmp\orvela-0\". Empty when no folder could be made.
  std::string TempPath() override;
  /// /proc/self/exe in core form.
  std::string ProgramPath() override;
  /// Milliseconds of the monotonic clock, wrapping at 32 bits.
  uint32_t TickCount() override;
  std::optional<FileTime> LocalToUtc(const SystemTime& local) override;
  /// A lock file in the private temporary folder, held with flock; see
  /// named_mutex.h.
  std::unique_ptr<NamedMutex> CreateNamedMutex(std::string_view name,
                                               bool* already_existed) override;
  /// Splits the command line by the CommandLineToArgvW rules, maps argument 0
  /// as a path (searched on PATH when it has no separator) and starts it with
  /// posix_spawn. show_cmd has no meaning here. A program that ended by a
  /// signal gives 128 plus the signal number. A program not waited for is
  /// reaped when this process ends.
  int RunProcess(std::string_view command_line, int show_cmd, bool wait) override;
  /// Byte equality. CompareStringA with no flags finds two texts equal when
  /// their characters are the same; the texts the programs compare (paths,
  /// setting values) have one spelling each, so the locale's finer
  /// equivalences (ignorable characters) never apply to them.
  bool TextEqual(std::string_view a, std::string_view b) override;
  std::string LowerAnsi(std::string_view text) override;
  /// Undecodable bytes become U+30FB, as MultiByteToWideChar gives them.
  std::u16string AnsiToWide(std::string_view text) override;
  /// Characters without a code become '?', as WideCharToMultiByte gives them.
  std::string WideToAnsi(std::u16string_view text) override;
  /// "C:\\windows", Wine's Windows folder (mapped through the prefix like
  /// every drive path).
  std::string WindowsDirectory() override;
  /// The text converted to UTF-8 (undecodable bytes replaced), written to
  /// file descriptor 2; nothing when it is closed.
  void WriteStandardError(std::string_view text) override;
};

}  // namespace platform::posix
