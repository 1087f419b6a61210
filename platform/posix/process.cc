#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/posix/codec.h"
#include "platform/posix/command_line.h"
#include "platform/posix/paths.h"
#include "platform/posix/system.h"

extern char** environ;

namespace platform::posix {
namespace {

/// A program named with a folder or drive is a path; a bare name is looked
/// for on PATH, as CreateProcess searches for one.
bool NamesAPath(const std::string& program) {
  return program.find_first_of("\\/") != std::string::npos ||
         (program.size() >= 2 && program[1] == ':');
}

}  // namespace

int PosixSystem::RunProcess(std::string_view command_line, int, bool wait) {
  // Split the UTF-8 form: in code page 932 a second byte can look like a backslash.
  std::optional<std::string> utf8 = AnsiToUtf8(command_line);
  if (!utf8) return -1;
  std::vector<std::string> args = SplitCommandLine(*utf8);
  if (args.empty() || args[0].empty()) return -1;

  const bool is_path = NamesAPath(args[0]);
  if (is_path) {
    std::optional<std::string> native = NativePath(Utf8ToAnsi(args[0]).value_or(""));
    if (!native) return -1;
    args[0] = std::move(*native);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid;
  int error = is_path ? posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                      : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return -1;
  if (!wait) return 0;
  int status;
  while (waitpid(pid, &status, 0) == -1)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform::posix
