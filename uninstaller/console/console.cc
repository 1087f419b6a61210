#include "uninstaller/console/console.h"

#include <filesystem>
#include <string>

#include "myutils/MyUtils.h"
#include "myutils/silentui.h"
#include "platform/posix/codec.h"
#include "platform/posix/paths.h"
#include "uninstaller/charlist.h"
#include "uninstaller/dialog.h"
#include "uninstaller/memorylist.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/silent.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {
namespace {

// The console's own texts (Shift-JIS, shown in UTF-8).
constexpr char kPrompt[] =
    "\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xb7\x82\xe9\x83\x4c\x83"
    "\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b\x82\xcc\x94\xd4\x8d\x86\x82\xf0\x93\xfc\x97\xcd\x82\xb5"
    "\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x69\x89\xbd\x82\xe0\x93\xfc\x97\xcd\x82\xb5\x82"
    "\xc8\x82\xaf\x82\xea\x82\xce\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x6a:";
    // アンインストールするキャラクターの番号を入力してください（何も入力しなければ終了します）:
constexpr char kNoCharacters[] =
    "\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xc5\x82\xab\x82\xe9\x83"
    "\x4c\x83\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x81\x42";  // アンインストールできるキャラクターはありません。
constexpr char kRemoveUninstaller[] =
    "\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x89\x82\xc6\x82\xbb\x82\xcc\x83"
    "\x56\x83\x87\x81\x5b\x83\x67\x83\x4a\x83\x62\x83\x67\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc"
    "\x82\xb7\x82\xa9\x81\x48";  // アンインストーラとそのショートカットを削除しますか？
constexpr char kBadNumber[] =
    "\x94\xd4\x8d\x86\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
    "\x42";  // 番号が正しくありません。
constexpr char kUsage[] =
    "\x8e\x67\x82\xa2\x95\xfb: dropfig [\x83\x74\x83\x48\x83\x8b\x83\x5f]  \x82\xdc\x82\xbd\x82\xcd"
    "  dropfig -s <Vendor>-<Type> [\x83\x74\x83\x48\x83\x8b\x83\x5f]";
    // 使い方: dropfig [フォルダ]  または  dropfig -s <Vendor>-<Type> [フォルダ]

/// The name of the Windows uninstaller the installer places beside the
/// characters.
constexpr char kInstalledUninstaller[] = "dropfig.exe";

void PrintLine(FILE* out, std::string_view ansi) {
  std::string utf8 = platform::posix::AnsiToUtf8Lenient(ansi);
  std::fprintf(out, "%s\n", utf8.c_str());
  std::fflush(out);
}

/// One line of input without its line end; nullopt at the end of input.
std::optional<std::string> ReadLine(FILE* in) {
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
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

/// The list dialog on the terminal, until it ends.
void RunConsoleDialog(const std::string& folder, FILE* in, FILE* out) {
  MemoryListView list;
  OnInitDialog(list, folder + kInstalledUninstaller);
  while (list.ended_with < 0) {
    const int count = list.GetCount(kCharacterList);
    if (count == 0) {
      PrintLine(out, kNoCharacters);
      // The dialog's uninstall button with an empty list.
      if (AskUser(kRemoveUninstaller, platform::kMbYesNo) == platform::kIdYes)
        OnCommand(list, kUninstallButton, 0);
      else
        OnCommand(list, kExitButton, 0);
      continue;
    }
    for (int index = 0; index < count; ++index)
      PrintLine(out, std::string("  ").append(IntToDec(index + 1)).append(". ").append(
                         list.GetText(kCharacterList, index)));
    PrintLine(out, kPrompt);
    std::optional<std::string> answer = ReadLine(in);
    if (!answer || answer->empty()) {
      OnCommand(list, kExitButton, 0);
      continue;
    }
    const int number = ParseNumber(*answer);
    if (number < 1 || number > count) {
      PrintLine(out, kBadNumber);
      continue;
    }
    list.Select(number - 1);
    OnCommand(list, kUninstallButton, 0);
  }
  OnDestroy(list);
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
  Invocation invocation = ParseArguments(args, /*folder_allowed=*/true);
  std::optional<std::string> character = platform::posix::Utf8ToAnsi(invocation.character);
  if (invocation.usage_error || !character) {
    PrintLine(stderr, kUsage);
    return 2;
  }
  const std::string folder = ConsoleFolder(invocation.folder);
  if (folder.empty()) {
    PrintLine(stderr, kUsage);
    return 2;
  }
  SetSelfDeletion({folder + kInstalledUninstaller, "", /*through_batch=*/false});

  if (invocation.silent) {
    TSilentUserInterface silent(SilentLogPath(kSilentLogName));
    platform::ScopedServices quiet({nullptr, nullptr, &silent, nullptr, nullptr});
    silent.Note("dropfig -s " + *character);
    const int code = SilentRemove(*character, folder);
    silent.Note(std::string("exit code ").append(IntToDec(code)));
    return code;
  }
  return UninstallerMain([&] { RunConsoleDialog(folder, in, out); });
}

}  // namespace uninstaller
