#include "uninstaller/selfdelete.h"

#include <memory>
#include <string>

#include "myutils/MyUtils.h"
#include "uninstaller/texts.h"

namespace uninstaller {
namespace {

constexpr int kShowHidden = 0;  // SW_HIDE

/// A path quoted for a command line. Windows names hold no '"'.
std::string Quoted(std::string_view path) {
  std::string quoted = "\"";
  quoted.append(path).append("\"");
  return quoted;
}

/// A program of the system folder, or its bare name to be searched for.
std::string SystemProgram(std::string_view system_folder, std::string_view name) {
  if (system_folder.empty()) return std::string(name);
  return std::string(system_folder) + "\\" + std::string(name);
}

}  // namespace

int RemoveUninstallShortcut() {
  const std::string folder = GetProgramsFolder() + "\\" + texts::kShortcutFolder;
  const std::string link = folder + "\\" + texts::kShortcutName;
  if (FileExistsAt(link)) {
    DeleteFileAny(link);
    RemoveDirAny(folder);
  }
  return 1;
}

bool CanNameInCommandLine(std::string_view path) {
  if (path.empty()) return false;
  for (size_t i = 0; i < path.size();) {
    const char c = path[i];
    if (c == '%' || c == '*' || c == '?' || c == '"') return false;
    i += IsSjisLeadByte(static_cast<unsigned char>(c)) ? 2 : 1;
  }
  return true;
}

std::string SelfDeleteBatch() {
  const std::string attempts = std::to_string(kDeleteAttempts);
  std::string text;
  auto line = [&text](std::string_view s) { text.append(s).append("\r\n"); };
  // Plain lines and a counted goto loop: no parenthesised blocks, which
  // command interpreters parse in differing ways. Only ASCII, whatever the
  // console's code page: the paths arrive as arguments (%1 the program, %2
  // the echo helper, %3 this file), in UTF-16 like the whole command line.
  line("@echo off");
  line("set attempts=0");
  line(":retry");
  line("del /f /q \"%~1\" >nul 2>nul");
  line("if not exist \"%~1\" goto done");
  line("set /a attempts=attempts+1");
  line("if %attempts% geq " + attempts + " goto done");
  // About a second: the first echo is answered at once, the second after one.
  line("\"%~2\" -n 2 127.0.0.1 >nul");
  line("goto retry");
  line(":done");
  line("del /f /q \"%~3\" >nul 2>nul");
  return text;
}

std::string BatchCommandLine(std::string_view batch, std::string_view program,
                             std::string_view system_folder) {
  // cmd takes the text after /c, strips its outer pair of quotes and runs
  // the rest: the quoted batch path and its three quoted arguments. /v:off:
  // no '!' in a path is taken for a variable.
  // Built by appending: g++ 12 warns falsely about a literal + string&&.
  std::string line = Quoted(SystemProgram(system_folder, "cmd.exe"));
  line.append(" /d /v:off /c \"").append(Quoted(batch));
  line.append(" ").append(Quoted(program));
  line.append(" ").append(Quoted(SystemProgram(system_folder, "ping.exe")));
  line.append(" ").append(Quoted(batch)).append("\"");
  return line;
}

bool SelfDelete(const TSelfDeletion& how) {
  RemoveUninstallShortcut();
  if (!how.through_batch) return !FileExistsAt(how.program) || DeleteFileAny(how.program);

  const std::string batch = FileDirWithSlash(how.program) + kBatchName;
  // A path the command line cannot carry as it is would delete something
  // else, or nothing: the program stays, and the person is told.
  if (!CanNameInCommandLine(how.program) ||
      !(how.system_folder.empty() || CanNameInCommandLine(how.system_folder))) {
    ShowError(how.program + texts::kSelfDeleteRefused);
    return false;
  }
  const std::string text = SelfDeleteBatch();
  {
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(batch, platform::OpenMode::kCreateAlways);
    if (!file || !file->Write(text.data(), text.size())) return false;
  }
  return platform::Current().system->RunProcess(
             BatchCommandLine(batch, how.program, how.system_folder), kShowHidden,
             /*wait=*/false) >= 0;
}

}  // namespace uninstaller
