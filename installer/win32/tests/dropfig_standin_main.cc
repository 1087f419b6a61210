// A stand-in for the uninstaller dropfig.exe in the installer's end-to-end
// tests: it does nothing; what matters is its version resource, which the
// installer reads to decide whether to replace an installed uninstaller.
#include "platform/win32/windows_support.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
