// The checks an archive's entries pass before anything of the archive is
// written: a name must stay below the destination folder, and the entry must
// be stored or deflated without encryption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace czarchive {

/// What is wrong with an entry, if anything.
enum class TEntryProblem {
  kNone,
  kUnsafeName,   // the name could lead outside the destination folder
  kUnsupported,  // encrypted, or a compression method other than 0 and 8
};

/// General-purpose flag bit 11: the stored name is UTF-8.
inline constexpr uint32_t kUtf8NameFlag = 0x800;

/// The name an entry goes by, in code page 932: the stored bytes as they are,
/// or, for a name flagged as UTF-8, its code-page-932 form. nullopt for a
/// flagged name that has none (malformed UTF-8, or a character the code page
/// lacks).
std::optional<std::string> NameInCodePage(std::string_view stored, uint32_t flags);

/// True when a stored entry name, appended to a destination folder, names a
/// place inside that folder on Windows and on the POSIX backend alike.
///
/// Refused: a leading "\" or "/" (absolute and UNC names), any colon (drive
/// letters, drive-relative names, alternate data streams), a component that
/// is ".." or any other mix of dots and spaces with at least two dots (which
/// Windows may read as ".."), and a name that is not well-formed Shift-JIS (a
/// lead byte at the end or before a byte that cannot follow it), since the
/// system could then split its bytes differently and see a separator or dot
/// this check did not. Separators are "\" and "/" at character starts only.
bool IsSafeEntryName(std::string_view name);

/// The names the installer keeps for itself while it replaces a character's
/// files: a file about to be replaced is set aside under its own name
/// followed by kSetAsideSuffix, and a run notes what it changed in a journal
/// whose name ends in kJournalSuffix. Neither ends in ".exa", and no package
/// may hold such a name (see IsReservedName), so a set-aside copy is never
/// taken for a character's file.
inline constexpr char kSetAsideSuffix[] = ".$orvela-old$";
inline constexpr char kJournalSuffix[] = ".$orvela-run$";

/// True when a component of the name ("\" and "/" separate them) holds
/// "$orvela-", letters in any case: a name of the installer's own, which a
/// package cannot use.
bool IsReservedName(std::string_view name);

/// True for an unencrypted entry (flag bit 0 clear) that is stored (method 0)
/// or deflated (method 8).
bool IsSupportedEntry(uint32_t flags, uint32_t method);

/// The first problem of an entry, the name before the format. A reserved
/// name (IsReservedName) is an unsafe one.
TEntryProblem CheckEntry(std::string_view name, uint32_t flags, uint32_t method);

}  // namespace czarchive
