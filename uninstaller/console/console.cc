#include "uninstaller/console/console.h"

#include <filesystem>
#include <string>

#include "myutils/MyUtils.h"
#include "platform/posix/codec.h"
#include "platform/posix/console.h"
#include "platform/posix/paths.h"
#include "uninstaller/dialog.h"
#include "uninstaller/memorylist.h"
#include "uninstaller/silent.h"
#include "uninstaller/texts.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {
namespace {

/// The name of the Windows uninstaller the installer places beside the
/// characters.
constexpr char kInstalledUninstaller[] = "dropfig.exe";

void PrintLine(FILE* out, std::string_view ansi) {
  std::string utf8 = platform::posix::AnsiToUtf8Lenient(ansi);
  std::fprintf(out, "%s\n", utf8.c_str());
  std::fflush(out);
}

/// The number typed, 1-based; 0 for anything that is not a number.
int ParseNumber(const std::string& text) {
  if (text.empty() || text.size() > 6) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

/// The list dialog on the terminal: the list is printed with numbers, and
/// a number typed is a click on that character and the uninstall button.
class TConsoleFrontEnd : public TListDialogFrontEnd {
 public:
  TConsoleFrontEnd(FILE* in, FILE* out) : in_(in), out_(out) {}
  void RunListDialog(TUninstallerContext& context) override;

 private:
  FILE* in_;
  FILE* out_;
};

void TConsoleFrontEnd::RunListDialog(TUninstallerContext& context) {
  TMemoryListView view;
  TListDialog dialog(context, view);
  dialog.OnInitDialog();
  while (view.ended_with < 0) {
    const int count = view.CharacterCount();
    if (count == 0) {
      PrintLine(out_, texts::kNoCharacters);
      // The dialog's uninstall button with an empty list.
      if (AskUser(texts::kRemoveUninstaller, platform::kMbYesNo) == platform::kIdYes)
        dialog.OnUninstallClicked();
      else
        dialog.OnExitClicked();
      continue;
    }
    for (int index = 0; index < count; ++index)
      PrintLine(out_, std::string("  ").append(IntToDec(index + 1)).append(". ").append(
                          view.CharacterText(index)));
    PrintLine(out_, texts::kPrompt);
    std::optional<std::string> answer = platform::posix::ReadLine(in_);
    if (!answer || answer->empty()) {
      dialog.OnExitClicked();
      continue;
    }
    const int number = ParseNumber(*answer);
    if (number < 1 || number > count) {
      PrintLine(out_, texts::kBadNumber);
      continue;
    }
    view.Select(number - 1);
    dialog.OnUninstallClicked();
  }
  dialog.OnDestroy();
}

}  // namespace

std::string ConsoleFolder(const std::string& given) {
  std::string core;
  if (given.empty()) {
    // Without its own folder the uninstaller would search the current one,
    // or the root of its drive.
    core = FileDirWithSlash(platform::Current().system->ProgramPath());
    if (core.empty()) return "";
  } else if (given.size() >= 2 && given[1] == ':') {
    // A Windows path as the prefix's programs see it.
    std::optional<std::string> ansi = platform::posix::Utf8ToAnsi(given);
    if (!ansi) return "";
    core = *ansi;
  } else {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(given, ignored);
    std::optional<std::string> mapped = platform::posix::CorePath(absolute.lexically_normal().string());
    if (!mapped) return "";
    core = *mapped;
  }
  if (core.empty() || !EndsWithSlash(core, static_cast<int>(core.size()))) core += "\\";
  return core;
}

int RunConsole(const std::vector<std::string>& args, FILE* in, FILE* out) {
  TInvocation invocation = ParseArguments(args, /*folder_allowed=*/true);
  std::optional<std::string> character = platform::posix::Utf8ToAnsi(invocation.character);
  if (invocation.usage_error || !character) {
    PrintLine(stderr, texts::kConsoleUsage);
    return 2;
  }
  const std::string folder = ConsoleFolder(invocation.folder);
  if (folder.empty()) {
    PrintLine(stderr, texts::kConsoleUsage);
    return 2;
  }
  TUninstallerContext context;
  context.folder = folder;
  context.self_deletion = {folder + kInstalledUninstaller, "", /*through_batch=*/false};
  if (invocation.silent) return RunSilentRemoval(context, *character, /*sink=*/{});
  TConsoleFrontEnd front_end(in, out);
  return UninstallerMain(context, front_end);
}

}  // namespace uninstaller
