// The uninstaller's sequence: one instance at a time, then the list dialog.
#pragma once

#include "uninstaller/context.h"

namespace uninstaller {

/// The name of the single-instance mutex.
inline constexpr char kUninstallerMutex[] = "Orvela Uninstaller Mutex";

/// How a program shows the list dialog: a window, or the terminal.
class TListDialogFrontEnd {
 public:
  virtual ~TListDialogFrontEnd() = default;
  /// Shows the list dialog over `context` until it ends.
  virtual void RunListDialog(TUninstallerContext& context) = 0;
};

/// Message boxes get no owner; a second instance shows an error and no
/// dialog; otherwise `front_end` shows the list dialog until it ends.
/// The exit code, always 0.
int UninstallerMain(TUninstallerContext& context, TListDialogFrontEnd& front_end);

}  // namespace uninstaller
