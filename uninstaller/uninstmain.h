// The uninstaller's sequence: one instance at a time, then the list dialog.
#pragma once

#include <functional>

namespace uninstaller {

/// The name of the single-instance mutex.
inline constexpr char kUninstallerMutex[] = "Orvela Uninstaller Mutex";

/// Message boxes get no owner; a second instance shows an error and no
/// dialog; otherwise `run_dialog` shows the list dialog until it ends.
/// The exit code, always 0.
int UninstallerMain(const std::function<void()>& run_dialog);

}  // namespace uninstaller
