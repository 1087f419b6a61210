// Undoing an install that does not complete. While the extraction run and
// the registration go on, nothing of an earlier install is destroyed: a file
// about to be replaced is first renamed beside itself (<name>.$orvela-old$,
// which keeps its contents, times and attributes), and every folder and file
// the run makes is noted. On success the set-aside copies are deleted; on a
// failure or a cancel the run's files and folders are removed and the copies
// renamed back.
//
// A run that is killed cannot undo itself, so it keeps a journal in the
// install folder (<Vendor>-<Type>.$orvela-run$): one line, written before the
// change it announces, for every folder it makes, for every folder in which
// it sets files aside, and for every file it adds to a folder it did not
// make. The next install into the same folder reads it and undoes that run
// before it starts its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "czarchive/czarchive.h"
#include "platform/platform.h"

namespace installer {

/// What an undo did, for the notes of the silent run and the console.
struct TUndoCounts {
  int restored = 0;         // set-aside copies renamed back
  int removed_files = 0;    // files of the undone run deleted
  int removed_folders = 0;  // folders of the undone run removed
  int failed = 0;           // changes that could not be undone (left for the next run)
  bool Any() const { return restored + removed_files + removed_folders + failed > 0; }
  TUndoCounts& operator+=(const TUndoCounts& other) {
    restored += other.restored;
    removed_files += other.removed_files;
    removed_folders += other.removed_folders;
    failed += other.failed;
    return *this;
  }
};

/// The journal's name for a character: "<Vendor>-<Type>.$orvela-run$", or
/// "install.$orvela-run$" when the codes would not make a plain file name.
std::string JournalFileName(std::string_view vendor, std::string_view type);

class TInstallJournal : public TExtractWatcher {
 public:
  /// The journal of one install into install_dir (a trailing backslash is
  /// added). `roots` are the further folders the install may change (the
  /// record's and the uninstaller's folders, the Start-menu folder): an undo
  /// read from a journal touches nothing outside the install folder and
  /// these. With an empty install_dir the journal does nothing.
  TInstallJournal(std::string_view install_dir, std::string_view journal_name,
                  std::vector<std::string> roots);
  ~TInstallJournal() override;
  TInstallJournal(const TInstallJournal&) = delete;
  TInstallJournal& operator=(const TInstallJournal&) = delete;

  /// Undoes what killed earlier runs into the same folder left, by the
  /// journals there (this character's and any other's): set-aside copies are
  /// renamed back, their files and folders removed. A journal goes once
  /// everything it names was undone.
  TUndoCounts RecoverEarlierRun();

  // The extraction run's changes (TExtractWatcher).
  bool MakeFolders(std::string_view folder) override;
  bool BeforeFile(std::string_view path) override;
  void FileCreated(std::string_view path) override;

  /// Makes one folder (its parent must exist), noting it. True when it
  /// exists afterwards.
  bool MakeFolder(std::string_view folder);
  /// Sets aside the file at `path` if one is there: true when the path is
  /// free now. A folder at `path` is left alone (false).
  bool SetAside(std::string_view path);

  /// The install succeeded: deletes the set-aside copies and the journal.
  void Commit();
  /// The install failed: removes what this run made, renames the set-aside
  /// copies back, and deletes the journal unless something could not be
  /// undone (the next run then tries again).
  TUndoCounts RollBack();

 private:
  /// The changes of one run, in the order made.
  struct Changes {
    std::vector<std::string> made_folders;  // without a trailing backslash
    std::vector<std::string> new_files;     // added to folders the run did not make
    /// Folders (without a trailing backslash) with the names set aside in
    /// each, every name followed by '\n'.
    std::vector<std::pair<std::string, std::string>> asides;
  };

  /// Writes one journal line ("<kind> <path>"), opening the journal first;
  /// lines wait in memory until the install folder exists.
  void Note(std::string_view kind, std::string_view path);
  /// Writes the lines waiting, when the journal can be opened.
  void Flush();
  void CloseJournal();
  bool DeleteJournal();
  /// The entry of `asides` for a folder, made when missing (noted first).
  std::string& AsidesIn(const std::string& folder);
  /// True when `path` lies below one of the roots, or is one when
  /// `root_itself` is set.
  bool InRoots(std::string_view path, bool root_itself) const;
  /// Undoes the run of the journal at `path` (this run's or another's).
  TUndoCounts RecoverJournal(const std::string& path);
  /// Renames back, deletes and removes what `changes` lists; then deletes
  /// the journal at `journal` unless something could not be undone.
  TUndoCounts Undo(const Changes& changes, const std::string& journal);
  /// Deletes the journal at `journal`, this run's own or another's.
  bool DeleteJournal(const std::string& journal);

  std::string install_dir_;  // with a trailing backslash; empty: disabled
  std::string journal_path_;
  std::vector<std::string> roots_;
  std::unique_ptr<platform::File> journal_;
  std::string pending_;      // journal lines not yet written
  bool folder_ready_ = false;
  Changes changes_;
  std::unordered_set<std::string> made_;  // changes_.made_folders, for lookups
  size_t last_aside_ = 0;                 // index into changes_.asides found last
  std::string set_aside_last_;            // the path BeforeFile set aside last
};

}  // namespace installer
