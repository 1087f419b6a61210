// What an install checks before it writes anything: that it has a real
// install folder, that the record and the uninstaller stay inside it where
// the uninstaller will find them, that no other character's record is in
// the way, that the package does not carry a record of its own, and that no
// symbolic link or junction lies on the way to anything it writes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TLinkGuard;

namespace installer {

struct TInstallerContext;

/// Where the uninstall registration will put things, as the setup file's
/// UninstallInfoDir and UninstallExeDir name them after expansion.
struct TRegistrationLayout {
  std::string Record;          // the record's full path
  std::string Uninstaller;     // dropfig.exe's full path
  std::string RecordRelative;  // the record below the install folder, "\" separators
};

/// The layout of a character install, checked: both folders at or below the
/// install folder, and the record exactly two folders below the
/// uninstaller's. nullopt after a message.
std::optional<TRegistrationLayout> CheckRegistrationLayout(const TInstallerContext& context);

/// Every check above, for the run the context describes (after the dialogs,
/// before the first write). The package's entries are checked while the
/// extraction run opens it (TExtractionRun::Open), through CheckEntry, so
/// that the package is read once.
class TPreflight {
 public:
  explicit TPreflight(const TInstallerContext& context);
  ~TPreflight();
  /// The install folder and the layout, first. False after a message; then
  /// nothing was written.
  bool Check();
  /// The check of one entry the extraction run writes, after Check: it is
  /// not the record, and no link lies among the folders on its way (a link
  /// in its own place is set aside like any file the run replaces, never
  /// written through). False after a message.
  bool CheckEntry(std::string_view name);
  /// Last, what the registration writes: no link on the way to the record
  /// or the uninstaller, and no other character's record in the way. False
  /// after a message.
  bool CheckRegistration();

 private:
  const TInstallerContext& context_;
  std::optional<TRegistrationLayout> layout_;
  std::string record_key_;   // the record below the install folder, folded
  std::string install_dir_;  // with a trailing backslash
  std::unique_ptr<TLinkGuard> guard_;
};

}  // namespace installer
