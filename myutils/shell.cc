// The Start-menu Programs folder and shell shortcuts.
#include <string>

#include "myutils/MyUtils.h"

std::string GetProgramsFolder() { return platform::Current().shell->ProgramsFolder(); }

bool CreateShortcut(const TShortcutSetting& setting) {
  return platform::Current().shell->CreateShortcut(setting);
}
