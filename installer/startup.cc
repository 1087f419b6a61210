#include "installer/startup.h"

#include "czarchive/czarchive.h"
#include "installer/dialogs.h"
#include "installer/frontend.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/texts.h"

namespace installer {
namespace {

/// At most this many bytes of the text behind a replaced macro are kept.
constexpr size_t kReplaceTail = 65535;

std::string SetupPath(std::string_view work_dir) {
  return std::string(work_dir) + texts::kSetupFileName;
}

}  // namespace

bool PrepareSetup(TInstallerContext& context) {
  TInstallOptions& o = context.InstallOptions;
  const std::vector<std::string>& arguments = context.Arguments;
  o.ArchiveGiven = false;
  o.PreExtractedCount = 1;
  o.AppName.clear();
  o.InstallDir.clear();
  o.WorkDir.clear();

  const std::string program = arguments.empty() ? std::string() : arguments[0];
  // Neither a stand-in for an argument nor a missing path may become a
  // path: the archive, the install folder and the working folder are made
  // of them.
  const size_t unusable = context.UnusableArgument;
  if (unusable != 0 && unusable < arguments.size()) {
    ShowError(std::string(myutils::texts::kUnusableArgument) + "\r\n" + arguments[unusable]);
    return false;
  }
  if (program.empty()) {
    ShowError(myutils::texts::kProgramPathFailed);
    return false;
  }
  if (arguments.size() > 1) {
    o.ArchivePath = arguments[1];
    o.ArchiveGiven = true;
  } else {
    o.ArchivePath = program;
  }

  platform::System& system = *platform::Current().system;
  // Without a temporary folder the working folder would be made in the
  // current one.
  const std::string temp = system.TempPath();
  if (temp.empty()) {
    ShowError(texts::kTempFolderFailed);
    return false;
  }
  o.WorkDir = temp + texts::kWorkDirPrefix +
              IntToDec(static_cast<int32_t>(system.TickCount())) + "\\";
  if (!MakeDir(o.WorkDir)) {
    ShowError(texts::kTempFolderFailed);
    return false;
  }
  if (!PreExtract(o, o.WorkDir)) {
    RemoveDirAny(o.WorkDir);
    return false;
  }

  const std::string setup = SetupPath(o.WorkDir);
  SelectProfile(setup, "options");
  o.InstallDir = o.ArchiveGiven ? FileDirWithSlash(program) : ProfileReadStr("DefaultInstallDir", "");
  o.InstallMode = ProfileReadInt("InstallMode", 0);
  ExpandPathMacros(o.InstallDir, o);
  o.AppName = ProfileReadStr("AppName", texts::kNoAppName);
  o.LastViewFile = o.WorkDir + FileNameOf(ProfileReadStr("LastViewText", ""));
  o.Vendor = ProfileReadStr("Vendor", "");
  o.Type = ProfileReadStr("Type", "");
  if (o.LastViewFile == o.WorkDir) o.LastViewFile.clear();
  BuildDialogList(context, setup, o.WorkDir);
  return true;
}

bool PreExtract(TInstallOptions& options, std::string_view work_dir) {
  TZlibArchiver reader(options.ArchivePath);
  reader.SetConfirmOverwrite(false);
  reader.SetUseFolders(false);
  if (!reader.ExtractNamed(texts::kSetupEntryName, work_dir)) return false;

  SelectProfile(SetupPath(work_dir), "preextractlist");
  for (int32_t n = 0;; ++n) {
    const std::string item = ProfileReadStr("item" + IntToDec(n), "");
    if (item.empty()) return true;
    if (!reader.ExtractNamed(item, work_dir)) {
      ShowError(item + texts::kPreExtractFailed);
      return false;
    }
    ++options.PreExtractedCount;
  }
}

bool ExpandPathMacros(std::string& path, const TInstallOptions& options) {
  const RegKey key = RegOpen(platform::kHkeyCurrentUser, texts::kHostKey, platform::kKeyRead);
  if (key) {
    std::string host = RegReadStr(key, texts::kHostValue, "");
    if (!host.empty()) {
      host = StripTrailingSlash(host);
      path = ReplaceFirst(path, texts::kOrvelaDirMacro, host);
      if (!EndsWithSlash(path, static_cast<int>(path.size()))) path += '\\';
    }
  }
  // InstallDir as it is now: the path itself after the step above when the
  // path being expanded is InstallDir.
  path = ReplaceFirst(path, texts::kInstallDirMacro, StripTrailingSlash(options.InstallDir));
  return true;
}

bool HoldsMacro(std::string_view path) {
  // "(" and "$" are never the second byte of a double-byte character.
  const size_t open = path.find("($");
  return open != std::string_view::npos && path.find(')', open + 2) != std::string_view::npos;
}

std::string ReplaceFirst(std::string_view source, std::string_view macro,
                         std::string_view replacement) {
  const int pos = FindStr(macro, source);
  if (pos == 0) return std::string(source);
  const size_t at = static_cast<size_t>(pos - 1);
  std::string result(source.substr(0, at));
  result += replacement;
  const size_t tail = at + macro.size();
  if (tail < source.size()) result += source.substr(tail, kReplaceTail);
  return result;
}

std::string EnsureTrailingChar(std::string_view text, char ch) {
  if (!text.empty() && text.back() == ch) return std::string(text);
  return std::string(text) + '\\';
}

bool InstallerStartup(TInstallerContext& context, TFrontEnd& front) {
  if (!PrepareSetup(context)) return false;
  // From here on the main window owns every dialog and message box.
  front.CreateMainWindow();
  context.InstallOptions.ConfirmOverwrite = false;
  context.InstallOptions.UseFolders = true;
  return true;
}

void InstallerTeardown(TInstallerContext& context, TFrontEnd& front) {
  front.DestroyMainWindow();
  const std::string& work_dir = context.InstallOptions.WorkDir;
  if (!work_dir.empty()) RemoveDirAny(work_dir);
}

}  // namespace installer
