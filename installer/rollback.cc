#include "installer/rollback.h"

#include <algorithm>
#include <optional>

#include "installer/startup.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/relpath.h"

namespace installer {
namespace {

using platform::Status;

/// How many further names a copy may try when its first is taken.
constexpr int kCopyNameAttempts = 100;

platform::FileSystem& Fs() { return *platform::Current().fs; }

/// The folded form of a folder path with a trailing backslash, for prefix tests.
std::string FoldedFolder(std::string_view folder) {
  return FoldCase(EnsureTrailingChar(StripTrailingSlash(folder), '\\'));
}

}  // namespace

TInstallJournal::TInstallJournal(std::string_view install_dir, std::string_view vendor,
                                 std::string_view type, std::vector<std::string> roots)
    : vendor_(vendor), type_(type) {
  if (install_dir.empty()) return;
  install_dir_ = EnsureTrailingChar(install_dir, '\\');
  roots_.push_back(install_dir_);
  for (const std::string& root : roots)
    if (!root.empty() && roots_.size() < 10) roots_.push_back(EnsureTrailingChar(root, '\\'));
  for (const std::string& root : roots_) folded_roots_.push_back(FoldedFolder(root));
  // The copies' mark: this run's own undo knows its copies by name, and a
  // later recovery finds them by the token its journal names, so a file
  // named like a copy without this run's token is never taken for one.
  platform::System& system = *platform::Current().system;
  token_ = IntToHexStr(system.TickCount(), 8);
}

TInstallJournal::~TInstallJournal() = default;

TUndoCounts TInstallJournal::RecoverEarlierRun() {
  TUndoCounts counts;
  if (install_dir_.empty()) return counts;
  const std::string path = JournalPath(install_dir_, vendor_, type_);
  // No private folder to keep a journal in: the run still undoes itself on
  // a failure, but a kill leaves its changes.
  if (path.empty()) return counts;
  if (!journal_.Open(path)) {
    counts.stopped = true;
    return counts;
  }
  std::optional<std::string> text = journal_.ReadAll();
  if (!text) {  // too large to be ours (the message is shown)
    counts.stopped = true;
    journal_.Close();
    return counts;
  }
  if (text->empty()) return counts;  // the common case: nothing was left
  counts = RecoverJournal(journal_, JournalOwner(install_dir_, vendor_, type_), roots_,
                          KeepList(), TCopies::kRestore);
  if (counts.unfinished) counts.stopped = true;
  if (counts.stopped) {
    journal_.Close();
    return counts;
  }
  earlier_left_ = counts.failed > 0;
  return counts;
}

TKeepList TInstallJournal::KeepList() const {
  return TKeepList(install_dir_,
                   install_dir_ + vendor_ + "\\" + type_ + "\\" + texts::kRecordName, vendor_,
                   type_);
}

bool TInstallJournal::Note(std::string_view kind, std::string_view path) {
  if (!journal_.IsOpen()) return true;
  std::string lines;
  if (!started_) {
    // The header when the journal is new, then this run's own lines.
    std::optional<std::string> text = journal_.ReadAll();
    if (!text) return false;
    if (text->empty()) {
      lines.append(kJournalHeader);
      lines.append("owner ").append(JournalOwner(install_dir_, vendor_, type_)).append("\r\n");
    }
    lines.append("run ").append(token_).append("\r\n");
    for (size_t n = 0; n < roots_.size(); ++n)
      lines.append("root ").append(IntToDec(static_cast<int>(n))).append(" ")
          .append(StripTrailingSlash(roots_[n])).append("\r\n");
    started_ = true;
  }
  if (kind == "done") {
    lines.append("done\r\n");
  } else {
    // The root that holds the path, the install folder first.
    const std::string folded = FoldCase(EnsureTrailingChar(path, '\\'));
    size_t n = 0;
    while (n < roots_.size() && !folded.starts_with(folded_roots_[n])) ++n;
    if (n == roots_.size()) {
      // Above every root (a level made on the way to the install folder):
      // only this run's own undo takes it back.
      if (lines.empty()) return true;
    } else {
      const std::string relative(path.substr(std::min(path.size(), roots_[n].size())));
      lines.append(kind).append(" ").append(IntToDec(static_cast<int>(n))).append(" ")
          .append(relative).append("\r\n");
    }
  }
  return journal_.Append(lines);
}

bool TInstallJournal::MakeFolders(std::string_view folder) {
  // The levels that are missing, found from the bottom up as MakeDirTree
  // finds them, and made from the top down.
  std::vector<std::string> missing;
  std::string level = StripTrailingSlash(folder);
  while (level.size() >= 3 && !IsDirectory(level)) {
    const std::string parent = FileDirWithSlash(level);
    if (parent == level) break;
    missing.push_back(level);
    level = StripTrailingSlash(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (!MakeFolder(*it)) return false;
  return true;
}

bool TInstallJournal::MakeFolder(std::string_view folder) {
  const std::string path = StripTrailingSlash(folder);
  if (install_dir_.empty()) return MakeDir(path);
  // Noted before it is made: a run killed in between leaves a line for a
  // folder that may not exist, never a folder without a line.
  if (!Note("folder", path)) return false;
  if (!MakeDir(path)) return IsDirectory(path);
  made_.insert(path);
  made_folders_.push_back(path);
  return true;
}

TInstallJournal::Asides* TInstallJournal::AsidesIn(const std::string& folder) {
  if (last_aside_ < asides_.size() && asides_[last_aside_].folder == folder)
    return &asides_[last_aside_];
  for (size_t i = 0; i < asides_.size(); ++i) {
    if (asides_[i].folder != folder) continue;
    last_aside_ = i;
    return &asides_[i];
  }
  // The line comes before the first copy: a later run then looks there.
  if (!Note("aside", folder)) return nullptr;
  asides_.push_back({folder, {}, {}});
  last_aside_ = asides_.size() - 1;
  return &asides_.back();
}

bool TInstallJournal::SetAside(std::string_view path) {
  set_aside_last_.clear();
  std::optional<uint32_t> attributes = Fs().Attributes(path);
  if (!attributes) return true;
  if (install_dir_.empty() || (*attributes & platform::kAttrDirectory) != 0) return false;
  const std::string name = FileNameOf(path);
  Asides* asides = AsidesIn(FileDirNoSlash(path));
  if (!asides) return false;
  // A second entry of the same name: what is there is this run's own file,
  // and the earlier version is already set aside.
  if (asides->names.count(name) != 0) {
    set_aside_last_ = path;
    return true;
  }
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    const std::string copy_name = SetAsideName(name, token_, attempt);
    const std::string copy = asides->folder + "\\" + copy_name;
    Status status = Fs().Rename(path, copy);
    if (status == Status::kInUse) {
      // Held by another program that shares reading and writing but not
      // deletion: it cannot be renamed, but it can be overwritten in place,
      // as a plain CREATE_ALWAYS would. Its copy keeps the earlier version.
      status = Fs().Copy(path, copy, true);
    }
    if (status == Status::kAlreadyExists) continue;  // a name the run did not make: another
    if (status != Status::kOk) return false;
    asides->copies.emplace_back(name, copy_name);
    asides->names.insert(name);
    set_aside_last_ = path;
    return true;
  }
  return false;
}

bool TInstallJournal::SetAsideFolder(std::string_view folder) {
  if (install_dir_.empty()) return false;
  const std::string path = StripTrailingSlash(folder);
  const std::string key = FoldedFolder(path);
  // Strictly below the install folder, and no root at or below it: a root
  // would go aside with it.
  if (!key.starts_with(folded_roots_[0]) || key == folded_roots_[0]) return false;
  for (const std::string& root : folded_roots_)
    if (root.starts_with(key)) return false;
  const std::string parent = FileDirNoSlash(path);
  // Noted before the rename: a run killed in between leaves a line whose
  // copy is not there, which an undo passes over.
  if (!Note("swap", path)) return false;
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    const std::string copy = parent + "\\" + SetAsideName(FileNameOf(path), token_, attempt);
    const Status status = Fs().Rename(path, copy);
    if (status == Status::kAlreadyExists) continue;
    // Held open inside, or refused: replaced file by file instead.
    if (status != Status::kOk) return false;
    swaps_.emplace_back(path, copy);
    if (!MakeDir(path)) return false;  // the undo brings the copy back
    made_.insert(path);
    return true;
  }
  return false;
}

bool TInstallJournal::BeforeFile(std::string_view path) {
  set_aside_last_.clear();
  if (install_dir_.empty()) return true;
  // In a folder this run made, every file is its own: nothing to keep.
  if (made_.count(FileDirNoSlash(path)) != 0) {
    set_aside_last_ = path;  // nothing to note when it is created either
    return true;
  }
  return SetAside(path);
}

void TInstallJournal::FileCreated(std::string_view path) {
  if (install_dir_.empty()) return;
  if (set_aside_last_ == path) {
    set_aside_last_.clear();
    return;
  }
  if (made_.count(FileDirNoSlash(path)) != 0) return;
  // Noted once it exists: noted before, a run killed in between would have
  // a later run delete a file of that name that it never made.
  new_files_.emplace_back(path);
  Note("file", path);
}

TJournalRun TInstallJournal::Run() const {
  TJournalRun run;
  run.token = token_;
  run.made_folders = made_folders_;
  run.new_files = new_files_;
  for (const auto& swap : swaps_) run.swapped_folders.push_back(swap.first);
  run.copies.emplace();
  for (const Asides& asides : asides_) {
    run.aside_folders.push_back(asides.folder);
    for (const auto& [name, copy] : asides.copies)
      run.copies->emplace_back(asides.folder + "\\" + copy, asides.folder + "\\" + name);
  }
  return run;
}

void TInstallJournal::Finish(bool left) {
  if (left || earlier_left_)
    journal_.Close();
  else if (journal_.IsOpen())
    journal_.CloseAndDelete();
}

void TInstallJournal::Commit() {
  if (install_dir_.empty()) return;
  // Once this line is written, a run killed below is completed by the next
  // one (the copies deleted), never undone.
  Note("done", "");
  bool left = false;
  for (const Asides& asides : asides_)
    for (const auto& copy : asides.copies)
      if (!DeleteFileAny(asides.folder + "\\" + copy.second)) left = true;
  TUndoCounts deleted;
  for (const auto& swap : swaps_)
    if (!DeleteFolderCopy(swap.second, deleted)) left = true;
  Finish(left);
  made_folders_.clear();
  made_.clear();
  new_files_.clear();
  asides_.clear();
  swaps_.clear();
}

TUndoCounts TInstallJournal::RollBack() {
  if (install_dir_.empty()) return {};
  const TJournalRun run = Run();
  made_folders_.clear();
  made_.clear();
  new_files_.clear();
  asides_.clear();
  swaps_.clear();
  const TUndoCounts counts = UndoRun(run, KeepList(), TCopies::kRestore);
  Finish(counts.failed > 0);
  return counts;
}

}  // namespace installer
