// write_lnk: writes a shell-link file with the POSIX backend, so that a test
// can load it with the real IShellLink under Wine.
//
//   write_lnk LINK TARGET WORKING_DIR ARGUMENTS SHOW_CMD DESCRIPTION
//
// LINK is a native path; the other texts are UTF-8 and are stored as the
// programs would store them (TARGET and WORKING_DIR are Windows paths such as
// "C:\dir\x.exe"). Exit code 0 when the file was written, 1 when not, 2 for
// bad arguments.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/codec.h"
#include "platform/posix/file_system.h"
#include "platform/posix/paths.h"
#include "platform/posix/shell.h"

int main(int argc, char** argv) {
  using namespace platform::posix;
  if (argc != 7) {
    fprintf(stderr, "usage: %s LINK TARGET WORKING_DIR ARGUMENTS SHOW_CMD DESCRIPTION\n", argv[0]);
    return 2;
  }
  std::optional<std::string> texts[6];
  texts[0] = CorePath(argv[1]);
  for (int i = 2; i < 7; ++i) texts[i - 1] = Utf8ToAnsi(argv[i]);
  for (int i = 0; i < 6; ++i) {
    if (!texts[i]) {
      fprintf(stderr, "%s: argument %d has no form in code page 932\n", argv[0], i + 1);
      return 2;
    }
  }
  platform::TShortcutSetting setting;
  setting.LinkPath = *texts[0];
  setting.TargetPath = *texts[1];
  setting.WorkingDirectory = *texts[2];
  setting.Arguments = *texts[3];
  setting.ShowCmd = atoi(argv[5]);
  setting.Description = *texts[5];

  PosixShell shell;
  PosixFileSystem fs;
  // Any earlier file goes first, so that success below means this run wrote it.
  fs.Unlink(setting.LinkPath);
  shell.CreateShortcut(setting);
  if (!fs.ProbeFile(setting.LinkPath)) {
    fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
