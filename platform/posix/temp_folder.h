// The private temporary folder of this user.
#pragma once

#include <optional>
#include <string>

namespace platform::posix {

/// The user's private folder inside `parent` (a native path): `<parent>/
/// orvela-<uid>`, created with mode 0700 when missing. It is used only when
/// lstat shows a real folder (not a symbolic link) owned by this user with no
/// access for group or others; otherwise a fresh folder made by mkdtemp
/// (`<parent>/orvela-<uid>-XXXXXX`) is used instead, so nobody else can plant
/// or read files in it. nullopt when neither can be made. No trailing slash.
std::optional<std::string> PrivateTempFolder(const std::string& parent);

/// True when `path` is a real folder (not a symbolic link) owned by this user
/// that group and others cannot enter.
bool IsPrivateFolder(const std::string& path);

/// The private folder of the process's temporary folder ($TMPDIR, else
/// /tmp), chosen by PrivateTempFolder on first use and checked again on every
/// call (it is chosen anew when it was removed or replaced meanwhile).
/// Native, without a trailing slash; nullopt when none can be made.
std::optional<std::string> UserTempFolder();

}  // namespace platform::posix
