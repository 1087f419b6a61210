// The checks of the setup file on its own. Each rule follows what the
// installer or the uninstaller does with a key; the comments say which step
// makes a value go wrong.
#include <array>
#include <cctype>
#include <cstdlib>

#include "myutils/MyUtils.h"
#include "myutils/uninstlayout.h"
#include "tools/check.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

// Dialogs names at positions 12 and beyond are not read.
constexpr int kDialogSlots = 11;
constexpr std::array<std::string_view, 2> kDialogNames = {"LICENSEAGREE", "FOLDERSELECT"};
constexpr std::array<std::string_view, 2> kMacros = {"($ORVELADIR)", "($INSTALLDIR)"};
// The bare name the uninstaller entry must have in [preextractlist].
constexpr std::string_view kUninstaller = "dropfig.ex_";

/// A value as the author wrote it, quoted, for a message.
std::string Show(std::string_view value) {
  // Appended piece by piece: "\"" + text + "\"" trips a false -Wrestrict
  // in the mingw compiler.
  std::string shown = "\"";
  // Text that already reads as UTF-8 is shown as it is; anything else is converted from Shift-JIS.
  shown += LooksLikeUtf8(value) ? std::string(value) : SjisToUtf8(value);
  shown += '"';
  return shown;
}

// Only space and tab count here; the setup reader's trim also drops '\v'.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A missing key and a key with an empty value are treated alike.
bool Empty(const std::optional<std::string>& value) { return !value || value->empty(); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void Error(Findings& f, std::string subject, std::string text) {
  f.push_back({Severity::kError, std::move(subject), std::move(text)});
}
void Warn(Findings& f, std::string subject, std::string text) {
  f.push_back({Severity::kWarning, std::move(subject), std::move(text)});
}

// The tests are tried in this order and only the first one that matches gives a finding, so a file
// gets at most one encoding finding.
void CheckEncoding(const std::string& bytes, Findings& f) {
  const std::string subject = "setup file";
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    Error(f, subject,
          "starts with a UTF-8 byte-order mark; save it as Shift-JIS without one (the mark "
          "spoils the first line)");
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    Error(f, subject, "is written in UTF-16; save it as Shift-JIS");
  } else if (LooksLikeUtf8(bytes)) {
    Error(f, subject,
          "looks like UTF-8; the installer reads it as Shift-JIS, so names and texts come out "
          "garbled (save it as Shift-JIS)");
  } else if (!IsWellFormedSjis(bytes)) {
    Warn(f, subject, "holds bytes that are not valid Shift-JIS");
  }
}

/// The dialogs the installer will show, in order; warns about every name it
/// passes over.
std::vector<std::string> CheckDialogs(const SetupValues& s, Findings& f) {
  const std::string subject = "[options] Dialogs";
  std::vector<std::string> shown;
  // Without a Dialogs key, no dialog is shown and nothing is reported.
  if (!s.dialogs) return shown;
  std::string field;
  int k = 0;
  for (; NthField(field, *s.dialogs, ",", k); ++k) {
    // k counts from 0, so this stops at the 12th comma-separated field.
    if (k == kDialogSlots) {
      Warn(f, subject,
           "only the first 11 names are looked at; " + Show(field) + " and the names after it "
           "are ignored");
      break;
    }
    bool known = false;
    // A dialog is known only by an exact byte match; "FOLDERSELECT " is not known.
    for (std::string_view name : kDialogNames) known |= field == name;
    if (known) {
      shown.push_back(field);
      continue;
    }
    std::string_view trimmed = Trim(field);
    std::string hint;
    // The hint points to the likely slip, e.g. " licenseagree" trims to "licenseagree" and gets
    // the upper-case hint.
    for (std::string_view name : kDialogNames) {
      if (trimmed == name)
        hint = " (it has a blank around it; names are matched exactly)";
      else if (SameIgnoringCase(trimmed, name))
        hint = " (names are upper case: " + std::string(name) + ")";
    }
    // An empty field, as in "LICENSEAGREE,,FOLDERSELECT", is reported by its 1-based position,
    // here name 2.
    if (field.empty())
      Warn(f, subject, "name " + std::to_string(k + 1) + " is empty and is skipped");
    else
      Warn(f, subject,
           Show(field) + " matches no dialog and is skipped" +
               (hint.empty() ? " (the dialogs are LICENSEAGREE and FOLDERSELECT)" : hint));
  }
  return shown;
}

bool Shows(const std::vector<std::string>& dialogs, std::string_view name) {
  for (const std::string& d : dialogs)
    if (d == name) return true;
  return false;
}

/// Macros written in the wrong case or unknown, in a key that may hold them.
void CheckMacros(const char* key, const std::optional<std::string>& value, Findings& f) {
  if (!value) return;
  const std::string subject = std::string("[options] ") + key;
  const std::string& v = *value;
  // Every "($" starts a candidate that runs to the next ')'; the search then resumes one byte
  // later.
  for (size_t at = v.find("($"); at != std::string::npos; at = v.find("($", at + 1)) {
    size_t end = v.find(')', at);
    // An unclosed "($" ends the scan.
    if (end == std::string::npos) break;
    std::string_view macro(v.data() + at, end - at + 1);
    bool exact = false, folded = false;
    std::string_view proper;
    for (std::string_view m : kMacros) {
      exact |= macro == m;
      if (SameIgnoringCase(macro, m)) folded = true, proper = m;
    }
    if (exact) continue;
    // A known macro in the wrong case is an error because it stays unreplaced; an unknown one is
    // only a warning.
    if (folded)
      Error(f, subject,
            Show(macro) + " is not replaced: macros are matched with their case, write " +
                std::string(proper));
    else
      Warn(f, subject, Show(macro) + " is not a macro the installer knows and stays as written");
  }
  // A macro written exactly twice or more gets a warning, because only its first occurrence is
  // expanded.
  for (std::string_view m : kMacros) {
    size_t first = v.find(m);
    if (first != std::string::npos && v.find(m, first + 1) != std::string::npos)
      Warn(f, subject, "only the first " + std::string(m) + " is replaced");
  }
}

/// The value with every known macro in its proper case, for shape checks
/// that should not repeat what CheckMacros says.
std::string ProperMacros(std::string v) {
  // Every case-folded occurrence is rewritten, e.g. "($installdir)\x" becomes "($INSTALLDIR)\x".
  for (std::string_view m : kMacros)
    for (size_t i = 0; i + m.size() <= v.size(); ++i)
      if (SameIgnoringCase(std::string_view(v).substr(i, m.size()), m))
        v.replace(i, m.size(), m);
  return v;
}

/// True when some pre-extraction item leaves a file of this bare name in the
/// working folder (the file system there ignores the case of letters).
bool PreExtracts(const SetupValues& s, std::string_view bare) {
  for (const std::string& item : s.items)
    if (SameIgnoringCase(BareName(item), bare)) return true;
  return false;
}

void CheckWorkingFolderFile(const SetupValues& s, const std::string& subject,
                            const std::string& value, const char* what, Findings& f) {
  std::string bare = BareName(value);
  // A value with no file part, such as one whose last component is empty, shows nothing.
  if (bare.empty()) {
    Warn(f, subject, Show(value) + " names no file; " + what + " nothing");
  } else if (!PreExtracts(s, bare)) {
    Error(f, subject,
          Show(bare) + " is not on [preextractlist]; the installer takes it from its working "
          "folder, where only pre-extracted files are");
  }
}

void CheckPreExtractList(const SetupValues& s, Findings& f) {
  // The message names items.size() as the gap, e.g. with item0 and item1 read, a key item3 is
  // reported behind "item2 is missing or empty".
  for (const std::string& key : s.unread_item_keys) {
    std::string why = "item" + std::to_string(s.items.size()) + " is missing or empty";
    Warn(f, "[preextractlist] " + SjisToUtf8(key),
         "is never read: the installer stops at the first missing item, and " + why);
  }
  // Each pair is checked once (j < i). Identical items (case aside) are skipped; different paths
  // with one bare name, such as "a\readme.txt" and "b\README.TXT", collide in the working folder.
  for (size_t i = 0; i < s.items.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (!SameIgnoringCase(s.items[i], s.items[j]) &&
          SameIgnoringCase(BareName(s.items[i]), BareName(s.items[j])))
        Warn(f, "[preextractlist] item" + std::to_string(i),
             "lands in the working folder as " + Show(BareName(s.items[i])) + ", as item" +
                 std::to_string(j) + " does; the later one replaces the earlier");
}

/// A layout value with its macros put in, ($INSTALLDIR) and ($ORVELADIR)
/// standing for one install folder, kStandInInstallDir.
constexpr std::string_view kStandInInstallDir = "C:\\OrvelaDesk";

// Macros are put in their proper case first, so wrong-case macros expand too; only the first
// occurrence of each is replaced.
std::string Expanded(const std::string& value) {
  std::string v = ProperMacros(value);
  for (std::string_view m : kMacros)
    if (size_t at = v.find(m); at != std::string::npos) v.replace(at, m.size(), kStandInInstallDir);
  return v;
}

/// Where the installer would put the record and the uninstaller, checked as
/// the installer checks them; kNone when a key is missing (reported apart).
TUninstallLayoutProblem LayoutProblem(const SetupValues& s, std::string* record_relative) {
  // A missing key is reported by CheckCharacterKeys, so no layout problem is raised for it here.
  if (Empty(s.uninstall_info_dir) || Empty(s.uninstall_exe_dir)) return TUninstallLayoutProblem::kNone;
  // The record path is the expanded UninstallInfoDir with "uinstall.ini" appended directly, so it
  // needs a trailing backslash.
  return CheckUninstallLayout(kStandInInstallDir, Expanded(*s.uninstall_info_dir) + "uinstall.ini",
                              Expanded(*s.uninstall_exe_dir), record_relative);
}

void CheckCharacterKeys(const SetupValues& s, Findings& f) {
  // Vendor and Type are each checked in turn through a pointer to their value.
  for (auto [key, value] : {std::pair{"Vendor", &s.vendor}, std::pair{"Type", &s.type}})
    if (Empty(*value))
      Error(f, std::string("[options] ") + key,
            "is missing; a character needs its vendor and type codes (its files go to "
            "<Vendor>\\<Type>\\)");

  // Only a missing value or exactly "0" is reported; other values pass.
  if (!s.version || *s.version == "0")
    Error(f, "[options] Version",
          std::string(s.version ? "is \"0\"" : "is missing, which reads as \"0\"") +
              "; the uninstaller then looks for the installed files in the wrong folder "
              "(use 1)");

  const std::string exe_subject = "[options] UninstallExeDir";
  const std::string info_subject = "[options] UninstallInfoDir";
  // What the installer refuses before it writes anything.
  switch (LayoutProblem(s, nullptr)) {
    case TUninstallLayoutProblem::kNone:
      break;
    case TUninstallLayoutProblem::kRecordOutside:
      Error(f, info_subject,
            Show(*s.uninstall_info_dir) + " leads outside the install folder; the installer "
            "refuses the package");
      break;
    case TUninstallLayoutProblem::kUninstallerOutside:
      Error(f, exe_subject,
            Show(*s.uninstall_exe_dir) + " leads outside the install folder; the installer "
            "refuses the package");
      break;
    case TUninstallLayoutProblem::kRecordNotTwoBelow:
      Error(f, info_subject,
            Show(*s.uninstall_info_dir) + " does not put the record exactly two folders below "
            "the uninstaller's folder (UninstallExeDir), where the uninstaller looks for it; "
            "the installer refuses the package");
      break;
  }
  if (Empty(s.uninstall_exe_dir)) {
    Error(f, exe_subject,
          "is missing; the install stops with an error after the files were copied");
  } else {
    std::string exe = ProperMacros(*s.uninstall_exe_dir);
    // After case is put right, only "($INSTALLDIR)" with or without one trailing backslash passes;
    // a wrong-case macro passes here and is reported by CheckMacros.
    if (exe != "($INSTALLDIR)" && exe != "($INSTALLDIR)\\")
      Error(f, exe_subject,
            Show(*s.uninstall_exe_dir) + " should be ($INSTALLDIR); the uninstaller finds "
            "characters exactly two folders below its own folder");
  }

  if (Empty(s.uninstall_info_dir)) {
    Error(f, info_subject,
          "is missing; the install stops with an error after the files were copied");
    return;
  }
  std::string info = ProperMacros(*s.uninstall_info_dir);
  // Without the trailing backslash, the later shape check is skipped.
  if (!EndsWithSlash(info, static_cast<int>(info.size()))) {
    Error(f, info_subject,
          Show(*s.uninstall_info_dir) + " does not end with a backslash; the record is "
          "written as " + Show(info + "uinstall.ini") + " and the uninstaller never finds it");
    return;
  }
  // Missing codes were already reported above, so the expected folder cannot be built.
  if (Empty(s.vendor) || Empty(s.type)) return;
  // With Vendor "ab" and Type "cd", this gives "($INSTALLDIR)\ab\cd\".
  std::string wanted = "($INSTALLDIR)\\" + *s.vendor + "\\" + *s.type + "\\";
  // Letter case of the vendor and type parts does not matter.
  if (!SameIgnoringCase(info, wanted) || !info.starts_with("($INSTALLDIR)"))
    Error(f, info_subject,
          Show(*s.uninstall_info_dir) + " should be " + Show(wanted) + ", the folder that "
          "holds <Vendor>-<Type>.orv; the uninstaller looks for the record there");
}

}  // namespace

// The record's path relative to the install folder comes only when both keys are set and the
// layout passes; any other case gives nullopt.
std::optional<std::string> RecordBelowInstallFolder(const SetupValues& setup) {
  std::string relative;
  if (Empty(setup.uninstall_info_dir) || Empty(setup.uninstall_exe_dir) ||
      LayoutProblem(setup, &relative) != TUninstallLayoutProblem::kNone)
    return std::nullopt;
  return relative;
}

// "$preextractdir$/dropfig.ex_" gives "dropfig.ex_".
std::string BareName(std::string_view name) { return FileNameOf(ToBackslashes(name)); }

bool SetupValues::IsPlugin() const {
  // As GetPrivateProfileIntA: an optional sign, then digits up to the first
  // other character; anything else reads as 0.
  if (!install_mode) return false;
  return std::atoi(install_mode->c_str()) != 0;
}

void CheckSetup(const SetupValues& s, Findings& f) {
  CheckEncoding(s.bytes, f);
  if (s.has_installed_files)
    Error(f, "[INSTALLEDFILE]",
          "is the list of installed files, which the installer writes itself: remove it from "
          "the setup file (the installer empties it before it installs)");

  if (s.install_mode) {
    std::string_view mode = Trim(*s.install_mode);
    // One leading sign is allowed; the rest must all be digits.
    size_t digits = mode.starts_with('-') || mode.starts_with('+') ? 1 : 0;
    // At least one digit is required, so "+" or an empty value is not a number.
    bool numeric = digits < mode.size();
    // "12a" fails here, yet atoi reads 12, so the warning says it is a plug-in.
    for (size_t i = digits; i < mode.size(); ++i) numeric &= mode[i] >= '0' && mode[i] <= '9';
    if (!numeric)
      Warn(f, "[options] InstallMode",
           Show(*s.install_mode) + " is not a whole number; the installer reads it as " +
               (s.IsPlugin() ? "a plug-in" : "0, a character"));
  }
  if (Empty(s.app_name))
    Warn(f, "[options] AppName", "is missing; captions and messages will not name the character");

  std::vector<std::string> dialogs = CheckDialogs(s, f);

  // An empty install folder is fine only when FOLDERSELECT lets the user pick one.
  if (Empty(s.default_install_dir) && !Shows(dialogs, "FOLDERSELECT"))
    Error(f, "[options] DefaultInstallDir",
          "is empty and no FOLDERSELECT dialog lets the user choose: the install folder is "
          "empty");
  CheckMacros("DefaultInstallDir", s.default_install_dir, f);
  CheckMacros("UninstallInfoDir", s.uninstall_info_dir, f);
  CheckMacros("UninstallExeDir", s.uninstall_exe_dir, f);

  const std::string licence_subject = "[LICENSEAGREE] Text";
  if (Shows(dialogs, "LICENSEAGREE")) {
    if (Empty(s.licence_text))
      Error(f, licence_subject, "is missing; the licence dialog shows no licence");
    else
      CheckWorkingFolderFile(s, licence_subject, *s.licence_text, "the licence dialog shows", f);
  } else if (!Empty(s.licence_text)) {
    Warn(f, licence_subject,
         "is set, but Dialogs does not name LICENSEAGREE: the licence is never shown");
  }
  if (!Empty(s.last_view_text))
    CheckWorkingFolderFile(s, "[options] LastViewText", *s.last_view_text, "Notepad shows", f);

  CheckPreExtractList(s, f);

  // The remaining checks cover the record and the uninstaller.
  if (s.IsPlugin()) return;  // a plug-in has no record and no uninstaller
  CheckCharacterKeys(s, f);
  // The bare name is matched with letter case folded.
  if (!PreExtracts(s, kUninstaller))
    Error(f, "[preextractlist]",
          "no item names dropfig.ex_ (usually $preextractdir$\\dropfig.ex_); the character "
          "is installed without its uninstaller");
}

}  // namespace orvpack
