// The setup file's keys, read the way the installer and the uninstaller read
// them, plus what a careful reader notices on the side (keys no reader
// reaches, the file's encoding).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/findings.h"

namespace orvpack {

struct SetupValues {
  std::string bytes;  // the whole file, as stored

  // [options]; nullopt when the key is missing.
  std::optional<std::string> default_install_dir, install_mode, app_name, last_view_text,
      vendor, type, dialogs, uninstall_info_dir, uninstall_exe_dir, version;
  // [LICENSEAGREE] Text.
  std::optional<std::string> licence_text;
  // [preextractlist] item0, item1, ... up to the first missing or empty one.
  std::vector<std::string> items;
  // Other keys of [preextractlist] that the installer never reads (behind a
  // gap, or numbered with leading zeros), as written in the file.
  std::vector<std::string> unread_item_keys;

  // The file holds an [INSTALLEDFILE] section: the list of installed files,
  // which only the installer writes.
  bool has_installed_files = false;

  /// InstallMode as the installer takes it: 0 (a character) unless the value
  /// starts with a nonzero number.
  bool IsPlugin() const;
};

/// Reads a setup file's text with the project's ini engine.
SetupValues ParseSetupValues(std::string bytes);

/// Reads a setup file (a core path). False, with an error finding, when the
/// file cannot be read.
bool LoadSetupValues(std::string_view path, SetupValues& values, Findings& findings);

}  // namespace orvpack
