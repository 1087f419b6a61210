// Undoing an install that does not complete. While the extraction run and
// the registration go on, nothing of an earlier install is destroyed: a file
// about to be replaced is first renamed beside itself
// (<name>.<token>.$orvela-old$, which keeps its contents, times and
// attributes; <token> is the run's own, so a file of that kind that the
// run did not make is never taken for one of its copies), and every folder
// and file the run makes is noted. On success the set-aside copies are
// deleted; on a failure or a cancel the run's files and folders are removed
// and the copies renamed back.
//
// A run that is killed cannot undo itself, so it keeps a journal (see
// myutils/journal.h) in the user's own application-data folder, held open
// for the run's whole life: one line, written before the change it
// announces, for every folder it makes, for every folder in which it sets
// files aside, for every folder it sets aside whole (when it replaces every
// file in it: one rename rather than one a file), and for every file it
// adds to a folder it did not make. The
// next install of the same character into the same folder, which finds the
// journal no longer held, undoes that run before it starts its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "czarchive/czarchive.h"
#include "myutils/journal.h"
#include "platform/platform.h"

namespace installer {

class TInstallJournal : public TExtractWatcher {
 public:
  /// The journal of one install of the character `vendor`-`type` into
  /// install_dir (a trailing backslash is added). `roots` are the further
  /// folders the install may change (the record's and the uninstaller's
  /// folders, the Start-menu folder): a journal is written and read in
  /// terms of these and the install folder only. With an empty install_dir
  /// the journal does nothing.
  TInstallJournal(std::string_view install_dir, std::string_view vendor, std::string_view type,
                  std::vector<std::string> roots);
  ~TInstallJournal() override;
  TInstallJournal(const TInstallJournal&) = delete;
  TInstallJournal& operator=(const TInstallJournal&) = delete;

  /// Takes the journal of this character and folder and holds it until the
  /// run ends; undoes what a killed earlier run of the same character into
  /// the same folder left there (its copies renamed back, its files and
  /// folders removed), and deletes what copies a completed run could not.
  /// With `stopped` set the run must not go on: the journal is held by a
  /// run still going, or could not be used, or an earlier run could not be
  /// undone whole (a message said which).
  TUndoCounts RecoverEarlierRun();

  // The extraction run's changes (TExtractWatcher).
  bool MakeFolders(std::string_view folder) override;
  bool BeforeFile(std::string_view path) override;
  void FileCreated(std::string_view path) override;
  /// Sets the folder aside whole, in one rename beside itself, and makes a
  /// new one in its place that is the run's own: what a failure brings
  /// back in one rename, and a commit deletes. Only a folder below the
  /// install folder that holds none of the run's other folders (roots).
  bool SetAsideFolder(std::string_view folder) override;

  /// Makes one folder (its parent must exist), noting it. True when it
  /// exists afterwards.
  bool MakeFolder(std::string_view folder);
  /// Sets aside the file at `path` if one is there: true when the path may
  /// be written now. A file that another program holds open without delete
  /// sharing is copied aside instead, and stays to be overwritten in place.
  /// A folder at `path` is left alone (false).
  bool SetAside(std::string_view path);

  /// The install succeeded: deletes the set-aside copies, and the journal
  /// unless a copy could not be deleted (the next run tries again).
  void Commit();
  /// The install failed: removes what this run made, renames the set-aside
  /// copies back, and deletes the journal unless something could not be
  /// undone (the next run then tries again).
  TUndoCounts RollBack();

  /// The name of this run's copies: "<name>.<token>.$orvela-old$".
  const std::string& token() const { return token_; }

 private:
  /// Copies set aside in one folder: the names, and the copies' names.
  struct Asides {
    std::string folder;  // without a trailing backslash
    std::vector<std::pair<std::string, std::string>> copies;
    std::unordered_set<std::string> names;
  };

  /// Writes one journal line ("<kind> <root> <relative path>"); false when
  /// the journal is held and the line could not be written.
  bool Note(std::string_view kind, std::string_view path);
  /// The entry of `asides_` for a folder, made (and noted) when missing;
  /// null when the note could not be written.
  Asides* AsidesIn(const std::string& folder);
  /// What this run did, as an undo takes it.
  TJournalRun Run() const;
  TKeepList KeepList() const;
  /// Ends the journal after a commit or an undo: deleted when nothing is left
  /// for a later run, else closed as it is.
  void Finish(bool left);

  std::string install_dir_;  // with a trailing backslash; empty: disabled
  std::string vendor_, type_;
  std::vector<std::string> roots_;  // with trailing backslashes, the install folder first
  std::vector<std::string> folded_roots_;  // the same, folded (FoldCase)
  std::string token_;
  THeldJournal journal_;
  bool started_ = false;       // this run's "run" and "root" lines are written
  bool earlier_left_ = false;  // the journal keeps copies of completed runs to delete
  std::vector<std::string> made_folders_;  // without a trailing backslash, in order
  std::unordered_set<std::string> made_;   // the same, for lookups
  std::vector<std::string> new_files_;
  std::vector<Asides> asides_;
  /// Folders set aside whole: the folder, and its copy's path.
  std::vector<std::pair<std::string, std::string>> swaps_;
  size_t last_aside_ = 0;       // index into asides_ found last
  std::string set_aside_last_;  // the path BeforeFile set aside last
};

}  // namespace installer
