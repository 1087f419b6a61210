/*
 * Parses a setup file's text with the project's ini engine into SetupValues, keeping the raw bytes
 * for the encoding checks. Pre-extraction items are read through the engine as item0, item1, and
 * so on until the first gap. The raw text is also scanned on its own for item-like keys, and those
 * the numbered loop never reaches are recorded as unread. LoadSetupValues only adds the file read
 * and an error finding when that read fails.
 */
#include "tools/setupvalues.h"

#include <cstdlib>

#include "myutils/MyUtils.h"
#include "myutils/inidocument.h"
#include "tools/sourcetree.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

constexpr std::string_view kItemSection = "preextractlist";

// Unlike the checker's blank test, '\v' also counts here.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; every other byte must match exactly.
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

/// The key names written in the first [preextractlist] section that look
/// like items ("item" and digits). The engine offers lookups only, so the
/// names are found here and their values are still read through the engine.
std::vector<std::string> ItemKeyNames(std::string_view text) {
  std::vector<std::string> names;
  bool inside = false, seen = false;
  size_t pos = 0;
  while (pos < text.size()) {
    // A "\r\n" pair yields an empty line in between, which matches nothing below.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    // Past the last line, pos goes beyond the text and the loop ends.
    pos = end + 1;
    if (line.starts_with('[')) {
      std::string_view name = Trim(line.substr(1, line.find(']') - 1));
      // Only the first [preextractlist] section, letter case aside, is scanned; a later section of
      // that name turns scanning off.
      inside = !seen && SameIgnoringCase(name, kItemSection);
      seen |= inside;
      continue;
    }
    size_t equals = line.find('=');
    // Comment lines, lines without '=', and lines outside the section are skipped.
    if (!inside || line.starts_with(';') || equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    // "item" alone, with no digits, is not an item key.
    if (key.size() <= 4 || !SameIgnoringCase(key.substr(0, 4), "item")) continue;
    // Every character after "item" must be a digit, e.g. "item07" is kept and "item7a" is not.
    if (key.find_first_not_of("0123456789", 4) == std::string_view::npos)
      names.emplace_back(key);
  }
  return names;
}

}  // namespace

SetupValues ParseSetupValues(std::string bytes) {
  SetupValues v;
  TIniDocument ini(bytes);
  v.bytes = std::move(bytes);
  auto get = [&](std::string_view section, std::string_view key) -> std::optional<std::string> {
    std::optional<std::string_view> found = ini.Find(section, key);
    if (!found) return std::nullopt;
    return std::string(*found);
  };
  v.default_install_dir = get("options", "DefaultInstallDir");
  v.install_mode = get("options", "InstallMode");
  v.app_name = get("options", "AppName");
  v.last_view_text = get("options", "LastViewText");
  v.vendor = get("options", "Vendor");
  v.type = get("options", "Type");
  v.dialogs = get("options", "Dialogs");
  v.uninstall_info_dir = get("options", "UninstallInfoDir");
  v.uninstall_exe_dir = get("options", "UninstallExeDir");
  v.version = get("options", "Version");
  v.licence_text = get("LICENSEAGREE", "Text");
  // Only the section's presence matters, not what it holds.
  v.has_installed_files = ini.HasSection("INSTALLEDFILE");

  // As the installer reads the list: item0, item1, ... up to the first
  // missing or empty one.
  for (int n = 0;; ++n) {
    std::optional<std::string> item = get(kItemSection, "item" + IntToDec(n));
    if (!item || item->empty()) break;
    v.items.push_back(*item);
  }
  for (const std::string& key : ItemKeyNames(v.bytes)) {
    // Read by the installer: a number without leading zeros below the count
    // of items read.
    const std::string digits = key.substr(4);
    // Ten or more digits fail before stol is reached. A leading zero, as in "item07", is never
    // read, and neither is a number at or beyond the count, e.g. item5 with three items.
    bool read = digits.size() < 10 && (digits == "0" || digits[0] != '0') &&
                std::stol(digits) < static_cast<long>(v.items.size());
    std::optional<std::string> value = get(kItemSection, key);
    bool listed = false;
    // Keys are listed once, letter case aside, so "ITEM9" after "item9" is not added again.
    for (const std::string& k : v.unread_item_keys) listed |= SameIgnoringCase(k, key);
    // A key with an empty value is not reported.
    if (!read && !listed && value && !value->empty()) v.unread_item_keys.push_back(key);
  }
  return v;
}

bool LoadSetupValues(std::string_view path, SetupValues& values, Findings& findings) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    findings.push_back({Severity::kError, SjisToUtf8(path), "cannot read the setup file"});
    return false;
  }
  values = ParseSetupValues(std::move(bytes));
  return true;
}

}  // namespace orvpack
