// What the library needs done once at program start and once at its end.
#include "myutils/MyUtils.h"

void UtilsStartup() { platform::Current().shell->Initialize(); }

void UtilsShutdown() {
  platform::Current().shell->Uninitialize();
  // The profile file and section do not outlive the program's own logic.
  SelectProfile("", "");
}
