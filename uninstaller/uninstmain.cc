/*
 * Guards the uninstaller with a named mutex: if it already exists, only an error box appears;
 * otherwise the front end runs the list dialog.
 */
#include "uninstaller/uninstmain.h"

#include <memory>

#include "myutils/MyUtils.h"
#include "uninstaller/texts.h"

namespace uninstaller {

int UninstallerMain(TUninstallerContext& context, TListDialogFrontEnd& front_end) {
  SetMessageOwner(0);
  bool already_existed = false;
  std::unique_ptr<platform::NamedMutex> mutex =
      platform::Current().system->CreateNamedMutex(kUninstallerMutex, &already_existed);
  if (already_existed)
    ShowError(texts::kAlreadyRunning);
  else
    front_end.RunListDialog(context);
  return 0;
}

}  // namespace uninstaller
