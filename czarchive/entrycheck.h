// The checks an archive's entries pass before anything of the archive is
// written: a name must stay below the destination folder and name a plain
// file there, no two entries may name the same file, and the entry must be
// stored or deflated without encryption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace czarchive {

/// What is wrong with an entry, if anything.
enum class TEntryProblem {
  kNone,
  kUnsafeName,   // the name could lead outside the destination folder, or
                 // names a device or a file under another name (see
                 // IsSafeEntryName)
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
/// plain place inside that folder on Windows and on the POSIX backend alike:
/// the name passes CheckRelativePath (myutils/relpath.h), the one check of
/// relative paths from outside. Refused are names that could lead outside
/// (a leading separator, a colon, a ".."-like component, malformed
/// Shift-JIS), device names ("COM1", "nul.txt") and components ending in a
/// dot or a space, which Windows drops ("a.txt." is "a.txt").
bool IsSafeEntryName(std::string_view name);

/// The key under which Windows takes a relative name (an entry's, or a
/// path below a folder): its components without empty ones ("/" and "\\"
/// both separate), joined by "\\", folded with FoldCase. Two names with one
/// key name one file or folder.
std::string EntryKey(std::string_view name);

/// The entry names of one archive under the key Windows folds them to (see
/// FoldCase; "/" and "\" are one, empty components count for nothing), to
/// find two entries that would be one file on disk: two files, or a file and
/// a folder of one name. A folder may be named any number of times, by a
/// folder entry ("a/") or as the folder part of another name ("A/x").
class TEntryNameSet {
 public:
  /// Adds a name that passed IsSafeEntryName; a name ending in a separator
  /// is a folder. False when it collides with a name added before, which
  /// `earlier` then receives.
  bool Add(std::string_view name, std::string* earlier = nullptr);
  /// Makes room for about `names` names at once.
  void Reserve(size_t names);

 private:
  /// A key known: a name given, or a folder above one. The keys and the
  /// names live in two arenas, a folder above a name as a prefix of that
  /// name's key: a package of many entries costs no allocation per entry.
  /// A ZIP entry's name has at most 65,535 bytes; the arenas hold at most
  /// 4 GiB each, and a name that would not fit counts as a collision.
  struct Known {
    uint32_t key_offset;   // in keys_
    uint32_t name_offset;  // in names_: the name given, or the one that
                           // brought the folder, for the message
    uint16_t key_size;
    uint16_t name_size;
    bool folder;
  };
  static constexpr uint32_t kNoKnown = 0;

  std::string_view KeyOf(const Known& known) const;
  std::string NameOf(const Known& known) const;
  /// The slot holding `key`, or the empty one where it would go.
  size_t SlotOf(std::string_view key) const;
  /// Places every key known anew in `slots` slots (a power of two).
  void Rehash(size_t slots);
  /// Adds a key not known yet, in the slot SlotOf gave for it.
  void Insert(size_t slot, const Known& known);
  /// Adds the folders above the key's last component, from the deepest up
  /// to the first already known; false at one known as a file.
  bool AddFolders(const Known& entry, std::string* earlier);

  std::string keys_;
  std::string names_;
  std::vector<Known> known_;
  /// Open addressing: an index into known_ plus one, or kNoKnown; never
  /// more than half full.
  std::vector<uint32_t> slots_;
};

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
/// name (IsReservedName) is an unsafe one. Collisions between entries are
/// TEntryNameSet's.
TEntryProblem CheckEntry(std::string_view name, uint32_t flags, uint32_t method);

}  // namespace czarchive
