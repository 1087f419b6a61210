#include "installer/preflight.h"

#include "czarchive/entrycheck.h"
#include "installer/startup.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/inifile.h"
#include "myutils/linkguard.h"
#include "myutils/relpath.h"
#include "myutils/uninstlayout.h"

namespace installer {
namespace {

/// Read as the profile routines read a value.
constexpr uint32_t kValueBuffer = 32770;

/// The key under which an entry name or relative path names a file.
std::string FileKey(std::string_view relative) { return czarchive::EntryKey(relative); }

/// The layout message: the text, then "(<key>) <value>" on a line of its own.
void LayoutError(const char* text, std::string_view key, std::string_view value) {
  ShowError(std::string(text) + "\r\n(" + std::string(key) + ") " + std::string(value));
}

/// A layout key of the setup file, expanded; nullopt (after a message) when
/// it is missing.
std::optional<std::string> LayoutValue(const TInstallOptions& o, const char* key,
                                       const char* missing) {
  std::string value = IniReadString(o.WorkDir + texts::kSetupFileName, "options", key, "",
                                    kValueBuffer);
  if (value.empty()) {
    ShowError(missing);
    return std::nullopt;
  }
  ExpandPathMacros(value, o);
  return value;
}

/// The host application's folder from the registry; empty when it has none
/// this program can use.
std::string HostFolder(const TInstallOptions& o) {
  std::string host = texts::kOrvelaDirMacro;
  ExpandPathMacros(host, o);
  return HoldsMacro(host) ? std::string() : host;
}

/// A record already at `record` is this character's (or none is there).
bool RecordIsOurs(const TInstallOptions& o, const std::string& record) {
  if (!FileExistsAt(record)) return true;
  const std::string vendor = IniReadString(record, "options", "Vendor", "", kValueBuffer);
  const std::string type = IniReadString(record, "options", "Type", "", kValueBuffer);
  // The profile routines keep the text they read; the record may be
  // replaced later in the run.
  IniForgetFiles();
  if (FoldCase(vendor) == FoldCase(o.Vendor) && FoldCase(type) == FoldCase(o.Type)) return true;
  ShowError(std::string(texts::kRecordOfAnother) + "\r\n" + record + " (" + vendor + "-" + type +
            ")");
  return false;
}

/// True when no link lies on the way to `path`; otherwise a message names
/// the link and the package entry that would have been written through it.
bool NoLinkOnTheWay(TLinkGuard& guard, std::string_view path, std::string_view entry = {}) {
  const std::optional<std::string> link = guard.FirstLink(path);
  if (!link) return true;
  std::string text = std::string(texts::kLinkInTheWay) + "\r\n" + *link;
  if (!entry.empty()) text += "\r\n(" + std::string(entry) + ")";
  ShowError(text);
  return false;
}

}  // namespace

std::optional<TRegistrationLayout> CheckRegistrationLayout(const TInstallerContext& context) {
  const TInstallOptions& o = context.InstallOptions;
  const std::optional<std::string> info =
      LayoutValue(o, "UninstallInfoDir", texts::kBadUninstallInfoDir);
  if (!info) return std::nullopt;
  const std::optional<std::string> exe =
      LayoutValue(o, "UninstallExeDir", texts::kBadUninstallExeDir);
  if (!exe) return std::nullopt;

  TRegistrationLayout layout;
  layout.Record = *info + texts::kRecordName;
  layout.Uninstaller = EnsureTrailingChar(*exe, '\\') + texts::kUninstallerName;
  // Both must be the install folder or below it, in every spelling Windows
  // reads the same ("/" for "\\", letter case) and none that it reads
  // otherwise ("..", ".", a device name, a trailing dot).
  switch (CheckUninstallLayout(o.InstallDir, layout.Record, *exe, &layout.RecordRelative)) {
    case TUninstallLayoutProblem::kNone:
      break;
    case TUninstallLayoutProblem::kRecordOutside:
      LayoutError(texts::kLayoutOutside, "UninstallInfoDir", *info);
      return std::nullopt;
    case TUninstallLayoutProblem::kUninstallerOutside:
      LayoutError(texts::kLayoutOutside, "UninstallExeDir", *exe);
      return std::nullopt;
    case TUninstallLayoutProblem::kRecordNotTwoBelow:
      LayoutError(texts::kLayoutDepth, "UninstallInfoDir", *info);
      return std::nullopt;
  }
  return layout;
}

TPreflight::TPreflight(const TInstallerContext& context) : context_(context) {}

TPreflight::~TPreflight() = default;

bool TPreflight::Check() {
  const TInstallOptions& o = context_.InstallOptions;
  if (o.InstallDir.empty()) {
    ShowError(texts::kNoInstallFolder);
    return false;
  }
  if (HoldsMacro(o.InstallDir)) {
    ShowError(std::string(texts::kUnusableInstallFolder) + "\r\n" + o.InstallDir);
    return false;
  }
  if (o.InstallMode == 0) {
    layout_ = CheckRegistrationLayout(context_);
    if (!layout_) return false;
    record_key_ = FileKey(layout_->RecordRelative);
  }

  // Links are looked for below the host application's folder when the
  // install goes there (its own folders on the way to the install folder
  // included), else below the install folder. The folder at the top is the
  // user's or the registry's choice and is not examined.
  const std::string host = HostFolder(o);
  TLinkGuard host_guard(host);
  guard_ = std::make_unique<TLinkGuard>(!host.empty() && host_guard.Below(o.InstallDir)
                                            ? host
                                            : o.InstallDir);
  install_dir_ = EnsureTrailingChar(o.InstallDir, '\\');
  return NoLinkOnTheWay(*guard_, install_dir_);
}

bool TPreflight::CheckRegistration() {
  // What the registration writes besides the entries; then whose record
  // is in the way, read only once it is known not to be read through a link.
  return !layout_ ||
         (NoLinkOnTheWay(*guard_, layout_->Record) &&
          NoLinkOnTheWay(*guard_, layout_->Uninstaller) &&
          RecordIsOurs(context_.InstallOptions, layout_->Record));
}

bool TPreflight::CheckEntry(std::string_view name) {
  if (layout_ && FileKey(name) == record_key_) {
    ShowError(std::string(texts::kRecordInPackage) + "\r\n" + std::string(name));
    return false;
  }
  // The folders on the way; a link in the entry's own place is never
  // written through, but set aside like any file it replaces.
  return NoLinkOnTheWay(*guard_, FileDirNoSlash(install_dir_ + ToBackslashes(name)), name);
}

}  // namespace installer
