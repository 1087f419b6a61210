// The journal of an install run, as both programs read it: where it lives,
// what its lines may say, and the undo of what a killed run changed.
//
// A journal is trusted only as far as it was surely written by this user's
// run of this character into this folder. It lives in the user's own local
// application-data folder ("OrvelaDesk\Journals"), where no other user
// writes, under a name made from the install folder and the character, and
// opens only for the run that holds it (OpenMode::kHoldExclusive): a journal
// that can be opened so is one whose run has ended, completed or killed.
//
// Its text, lines ending in CR LF:
//   orvela install journal 2
//   owner <install folder and character, folded (JournalOwner)>
// then, for every run that wrote to it:
//   run <token>              the run's copies are named with its token
//   root <n> <folder>        a folder the run may change, n from 0 to 9
//   folder <n> <relative>    a folder it made (written before it is made)
//   aside <n> <relative>     a folder it sets files aside in (before the first)
//   file <n> <relative>      a file it added to a folder it did not make
//   swap <n> <relative>      a folder it sets aside whole (renamed to its
//                            copy's name beside it, before the rename) and
//                            makes anew in its place: what is in it then is
//                            the run's own
//   done                     it succeeded: only its copies are left to delete
// A relative path is checked as strictly as a package entry's name
// (CheckRelativePath), and a root must be one the reading program knows
// itself: a journal names nothing the reader could not have named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"

/// What an undo did, for the notes of the silent run and the console.
struct TUndoCounts {
  int restored = 0;         // set-aside copies renamed back
  int removed_files = 0;    // files of the undone run deleted (copies discarded among them)
  int removed_folders = 0;  // folders of the undone run removed
  int kept = 0;             // files another character owns, left in place
  int failed = 0;           // changes that could not be undone (left for the next run)
  /// The journal could not be used (held by a live run, odd, not ours, or a
  /// line failed the checks): nothing was touched, and the run must not go on.
  bool stopped = false;
  /// A run that had not succeeded could not be undone whole: the journal
  /// keeps it for the next run, and no run may start over it.
  bool unfinished = false;
  bool Any() const { return restored + removed_files + removed_folders + failed > 0; }
  TUndoCounts& operator+=(const TUndoCounts& other) {
    restored += other.restored;
    removed_files += other.removed_files;
    removed_folders += other.removed_folders;
    kept += other.kept;
    failed += other.failed;
    stopped = stopped || other.stopped;
    unfinished = unfinished || other.unfinished;
    return *this;
  }
};

/// The largest journal read; a larger file is no journal of ours.
inline constexpr int64_t kMaxJournalBytes = 64 << 20;
/// The first line of every journal.
inline constexpr std::string_view kJournalHeader = "orvela install journal 2\r\n";

/// The key of one character's installs into one folder: the folder (either
/// separator, a trailing one or not) and "<Vendor>-<Type>", each folded as
/// Windows folds names (FoldCase).
std::string JournalOwner(std::string_view install_dir, std::string_view vendor,
                         std::string_view type);

/// The journal's path: "<local application data>\OrvelaDesk\Journals\"
/// followed by 16 hexadecimal digits of a hash of JournalOwner and the
/// journal suffix, short whatever the folder's length. Empty when the system
/// gives no local application-data folder.
std::string JournalPath(std::string_view install_dir, std::string_view vendor,
                        std::string_view type);

/// The name of the copy of `name` that a run with `token` sets aside;
/// `attempt` above 0 gives the further names tried when that one is taken.
std::string SetAsideName(std::string_view name, std::string_view token, int attempt = 0);
/// The name whose copy `copy_name` is, when it is a copy of the run with
/// `token` (any attempt); nullopt for any other name.
std::optional<std::string> SetAsideOriginal(std::string_view copy_name, std::string_view token);

/// What one run did, as read back from a journal: absolute paths, every one
/// checked.
struct TJournalRun {
  std::string token;
  std::vector<std::string> made_folders;  // in the order made, without a trailing backslash
  std::vector<std::string> aside_folders; // without a trailing backslash
  std::vector<std::string> new_files;     // in the order added
  std::vector<std::string> swapped_folders;  // in the order set aside, without a trailing backslash
  bool done = false;
  /// The copies by name (copy's path, original's path), when the run that
  /// made them undoes itself; otherwise the aside folders' listings say
  /// which there are, by the token.
  std::optional<std::vector<std::pair<std::string, std::string>>> copies;
};

/// Why a journal's text is not acted on.
enum class TJournalProblem {
  kNone,
  kNotOurs,   // another header or owner
  kBadLine,   // a line of an unknown kind, a bad relative path or an unknown root
  kLink,      // a path that passes a symbolic link or junction below its root
};

/// Reads a journal's runs. `owner` is JournalOwner of the reader's own
/// install; `known_roots` are the folders the reader itself would change
/// (with or without a trailing backslash): a root line naming any other
/// folder is a bad line. A last line without its CR LF (cut by a kill) is
/// ignored. On a problem `bad_line` holds the line (for the message) and
/// `runs` is left empty.
TJournalProblem ParseJournal(std::string_view text, std::string_view owner,
                             const std::vector<std::string>& known_roots,
                             std::vector<TJournalRun>* runs, std::string* bad_line);

/// The files an undo never deletes: every file another character's uninstall
/// record lists, every other character's record and definition file (.orv),
/// and the uninstaller while another character's record is there.
class TKeepList {
 public:
  /// Reads the records two levels below `host_dir` (the uninstaller's
  /// folder), all but `own_record`.
  TKeepList(std::string_view host_dir, std::string_view own_record, std::string_view vendor,
            std::string_view type);
  bool Keeps(std::string_view path) const;

 private:
  std::string own_record_;   // folded
  std::string own_orv_;      // folded file name
  bool others_ = false;      // another character's record was found
  std::unordered_set<std::string> listed_;  // folded full paths
};

/// What an undo does with the copies a run set aside.
enum class TCopies {
  kRestore,  // rename them back over what the run wrote (an install's undo)
  kDiscard,  // delete them (the character is being removed)
};

/// Undoes one run: its copies restored or discarded, the files it added
/// deleted, the folders it made emptied of what is not kept and removed,
/// and each folder it set aside whole brought back (the new one emptied and
/// removed, the copy renamed back) or, discarded, deleted. A folder set
/// aside whole is touched only while its copy is there: once the copy is
/// back, the folder is the original again. Idempotent: what is already
/// undone is passed over, so an undo killed at any point completes when it
/// is run again.
TUndoCounts UndoRun(const TJournalRun& run, const TKeepList& keep, TCopies copies);

/// Deletes the copy of a folder set aside whole: its files, then itself
/// (counted in `counts`). False when anything is left (a folder or a link
/// in it is never entered).
bool DeleteFolderCopy(const std::string& copy, TUndoCounts& counts);

/// The journal of one character's install into one folder, opened for the
/// whole life of the holder with no sharing.
class THeldJournal {
 public:
  THeldJournal() = default;
  /// Opens (creating when missing, with its folders) the journal at `path`.
  /// False with a message when it cannot: held by a live run (kInUse) or no
  /// regular file, or not made.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  /// The text, when it is at most kMaxJournalBytes; nullopt with a message
  /// otherwise.
  std::optional<std::string> ReadAll();
  /// Writes at its end, where the held journal always stands; false when
  /// not written whole.
  bool Append(std::string_view text);
  /// Empties it (it stays held).
  bool Clear();
  /// Closes and deletes it.
  bool CloseAndDelete();
  void Close() { file_.reset(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<platform::File> file_;
};

/// The whole of an abandoned journal's recovery, for either program: opens
/// and holds `journal`, reads and checks it, undoes its runs (the latest
/// first), and empties it once everything was undone. With `stopped` set in
/// the result the journal was left as it was (a message was shown).
TUndoCounts RecoverJournal(THeldJournal& journal, std::string_view owner,
                           const std::vector<std::string>& known_roots, const TKeepList& keep,
                           TCopies copies);
