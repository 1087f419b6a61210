#include "uninstaller/selfdelete.h"

#include <memory>
#include <string>

#include "myutils/MyUtils.h"
#include "uninstaller/texts.h"

namespace uninstaller {
namespace {

constexpr int kShowHidden = 0;  // SW_HIDE

SelfDeletion& Current() {
  static SelfDeletion how;
  return how;
}

/// A path as a batch file must spell it inside quotes: '%' would start a
/// variable, so it is doubled. Windows names hold no '"'.
std::string Quoted(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

/// A program of the system folder, or its bare name to be searched for.
std::string SystemProgram(std::string_view system_folder, std::string_view name) {
  if (system_folder.empty()) return std::string(name);
  return std::string(system_folder) + "\\" + std::string(name);
}

}  // namespace

void SetSelfDeletion(SelfDeletion how) { Current() = std::move(how); }

int RemoveUninstallShortcut() {
  const std::string folder = GetProgramsFolder() + "\\" + texts::kShortcutFolder;
  const std::string link = folder + "\\" + texts::kShortcutName;
  if (FileExistsAt(link)) {
    DeleteFileAny(link);
    RemoveDirAny(folder);
  }
  return 1;
}

std::string SelfDeleteBatch(std::string_view program, std::string_view batch,
                            std::string_view system_folder) {
  const std::string target = Quoted(program);
  const std::string attempts = std::to_string(kDeleteAttempts);
  std::string text;
  auto line = [&text](std::string_view s) { text.append(s).append("\r\n"); };
  // Plain lines and a counted goto loop: no parenthesised blocks, which
  // command interpreters parse in differing ways.
  line("@echo off");
  line("set attempts=0");
  line(":retry");
  line("del /f /q " + target + " >nul 2>nul");
  line("if not exist " + target + " goto done");
  line("set /a attempts=attempts+1");
  line("if %attempts% geq " + attempts + " goto done");
  // About a second: the first echo is answered at once, the second after one.
  const std::string ping = Quoted(SystemProgram(system_folder, "ping.exe"));
  line(ping + " -n 2 127.0.0.1 >nul");
  line("goto retry");
  line(":done");
  const std::string batch_quoted = Quoted(batch);
  line("del /f /q " + batch_quoted + " >nul 2>nul");
  return text;
}

std::string BatchCommandLine(std::string_view batch, std::string_view system_folder) {
  // cmd takes the text after /c, strips its outer pair of quotes and runs
  // the rest: the quoted batch path. A '%' stays as it is here.
  // Built by appending: g++ 12 warns falsely about a literal + string&&.
  std::string line = "\"";
  line.append(SystemProgram(system_folder, "cmd.exe")).append("\" /d /c \"\"");
  line.append(batch).append("\"\"");
  return line;
}

bool SelfDelete() {
  RemoveUninstallShortcut();
  const SelfDeletion& how = Current();
  if (!how.through_batch) return !FileExistsAt(how.program) || DeleteFileAny(how.program);

  const std::string batch = FileDirWithSlash(how.program) + kBatchName;
  const std::string text = SelfDeleteBatch(how.program, batch, how.system_folder);
  {
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(batch, platform::OpenMode::CreateAlways);
    if (!file || !file->Write(text.data(), text.size())) return false;
  }
  return platform::Current().system->RunProcess(BatchCommandLine(batch, how.system_folder),
                                                kShowHidden, /*wait=*/false) >= 0;
}

}  // namespace uninstaller
