// Message boxes, owned by the window the program chose.
#include <string_view>

#include "myutils/MyUtils.h"
#include "myutils/texts.h"

namespace {

/// The owner of every message box; no window until the program sets one.
WindowHandle message_owner = 0;

}  // namespace

void SetMessageOwner(WindowHandle owner) { message_owner = owner; }

void ShowError(std::string_view text) {
  platform::Current().ui->ShowMessage(message_owner, text, myutils::texts::kErrorCaption,
                                      platform::kMbOk | platform::kMbIconError);
}

int AskUser(std::string_view text, unsigned flags) {
  return platform::Current().ui->ShowMessage(message_owner, text,
                                             myutils::texts::kConfirmCaption,
                                             flags | platform::kMbIconInformation);
}
