/*
 * Keeps the installer's shared state in globals, and ResetInstallerState puts each of them back to
 * the value it starts with.
 */
#include "installer/state.h"

namespace installer {

TInstallOptions InstallOptions;
TInstallStatus InstallStatus;
std::vector<std::string> Arguments;
size_t UnusableArgument = 0;
// Starts at 1, and the reset puts it back to 1, not 0.
int ExitCode = 1;

void ResetInstallerState() {
  InstallOptions = TInstallOptions();
  InstallStatus = TInstallStatus();
  Arguments.clear();
  UnusableArgument = 0;
  ExitCode = 1;
}

}  // namespace installer
