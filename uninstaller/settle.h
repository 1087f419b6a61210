// A removal after a killed install of the same character: what the killed
// run left is settled first, so that no later install brings it back.
#pragma once

#include <string>
#include <string_view>

namespace uninstaller {

/// Finds the journal of the character `vendor`-`type`'s installs into
/// `host_folder` (the uninstaller's folder), and when a killed run left one,
/// discards its set-aside copies and what it added (never another
/// character's files, any record, or the uninstaller), then deletes the
/// journal. True when the removal may go on; false, with a message, when an
/// install of the character is running or the journal could not be used.
bool SettleKilledInstall(std::string_view host_folder, std::string_view record_path,
                         std::string_view vendor, std::string_view type);

}  // namespace uninstaller
