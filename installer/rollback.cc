#include "installer/rollback.h"

#include <algorithm>
#include <optional>

#include "czarchive/entrycheck.h"
#include "installer/startup.h"
#include "myutils/MyUtils.h"

namespace installer {
namespace {

using platform::Status;

/// The journal's first line: a file without it is none of ours.
constexpr std::string_view kHeader = "orvela install journal\r\n";
/// Kinds of journal lines.
constexpr std::string_view kFolderLine = "folder";  // a folder the run made
constexpr std::string_view kAsideLine = "aside";    // a folder it set files aside in
constexpr std::string_view kFileLine = "file";      // a file it added to a folder it did not make
constexpr std::string_view kDoneLine = "done";      // it succeeded; only copies to delete

platform::FileSystem& Fs() { return *platform::Current().fs; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

/// True when `names` (each followed by '\n') holds `name`.
bool HoldsName(std::string_view names, std::string_view name) {
  size_t start = 0;
  while (start < names.size()) {
    const size_t end = names.find('\n', start);
    if (names.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

/// Calls visit for every name in `names` (each followed by '\n').
template <typename Visit>
void ForEachName(std::string_view names, Visit visit) {
  size_t start = 0;
  while (start < names.size()) {
    const size_t end = names.find('\n', start);
    visit(names.substr(start, end - start));
    start = end + 1;
  }
}

/// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWhole(std::string_view path) {
  std::unique_ptr<platform::File> file = Fs().Open(path, platform::OpenMode::kReadShared);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[8192];
  for (;;) {
    const int64_t got = file->Read(buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

std::string JournalFileName(std::string_view vendor, std::string_view type) {
  std::string name(vendor);
  name += '-';
  name += type;
  // The codes come from the package's setup file: a separator, a colon or a
  // ".." would put the journal somewhere else.
  const bool plain = !vendor.empty() && !type.empty() && FileNameOf(name) == name &&
                     name.find_first_of(":/") == std::string::npos && !IsParentStep(name);
  return (plain ? name : std::string("install")) + czarchive::kJournalSuffix;
}

TInstallJournal::TInstallJournal(std::string_view install_dir, std::string_view journal_name,
                                 std::vector<std::string> roots)
    : roots_(std::move(roots)) {
  if (install_dir.empty()) return;
  install_dir_ = EnsureTrailingChar(install_dir, '\\');
  journal_path_ = install_dir_ + std::string(journal_name);
  roots_.push_back(install_dir_);
}

TInstallJournal::~TInstallJournal() = default;

void TInstallJournal::Note(std::string_view kind, std::string_view path) {
  pending_.append(kind).append(" ").append(path).append("\r\n");
  Flush();
}

void TInstallJournal::Flush() {
  if (pending_.empty()) return;
  if (!journal_) {
    if (!folder_ready_) folder_ready_ = IsDirectory(StripTrailingSlash(install_dir_));
    if (!folder_ready_) return;  // written once the run has made the folder
    // Appended to: a journal that an earlier undo could not finish keeps
    // what it still has to undo.
    journal_ = Fs().Open(journal_path_, platform::OpenMode::kReadWriteAlways);
    if (!journal_) return;
    if (journal_->Size() <= 0) pending_.insert(0, kHeader);
    journal_->Seek(0, 2);
  }
  journal_->Write(pending_.data(), pending_.size());
  pending_.clear();
}

void TInstallJournal::CloseJournal() { journal_.reset(); }

bool TInstallJournal::DeleteJournal() { return DeleteJournal(journal_path_); }

bool TInstallJournal::DeleteJournal(const std::string& journal) {
  if (journal == journal_path_) {
    CloseJournal();
    pending_.clear();
  }
  return !Fs().Attributes(journal) || DeleteFileAny(journal);
}

bool TInstallJournal::InRoots(std::string_view path, bool root_itself) const {
  // No step up: a root's prefix must mean what it says.
  for (size_t at = path.find(".."); at != std::string_view::npos; at = path.find("..", at + 1)) {
    const bool starts = at == 0 || path[at - 1] == '\\';
    const bool ends = at + 2 == path.size() || path[at + 2] == '\\';
    if (starts && ends) return false;
  }
  platform::System& system = *platform::Current().system;
  const std::string lowered = system.LowerAnsi(path);
  for (const std::string& root : roots_) {
    if (root.empty()) continue;
    const std::string prefix = system.LowerAnsi(EnsureTrailingChar(root, '\\'));
    if (lowered.size() > prefix.size() && lowered.starts_with(prefix)) return true;
    if (root_itself && lowered + system.LowerAnsi("\\") == prefix) return true;
  }
  return false;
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
  Note(kFolderLine, path);
  if (!MakeDir(path)) return IsDirectory(path);
  made_.insert(path);
  changes_.made_folders.push_back(path);
  if (!journal_ && path + "\\" == install_dir_) {
    // The lines of the folders up to here can be written now.
    folder_ready_ = true;
    Flush();
  }
  return true;
}

std::string& TInstallJournal::AsidesIn(const std::string& folder) {
  auto& asides = changes_.asides;
  if (last_aside_ < asides.size() && asides[last_aside_].first == folder)
    return asides[last_aside_].second;
  for (size_t i = 0; i < asides.size(); ++i) {
    if (asides[i].first != folder) continue;
    last_aside_ = i;
    return asides[i].second;
  }
  // The line comes before the first copy: a later run then looks there.
  Note(kAsideLine, folder);
  asides.emplace_back(folder, std::string());
  last_aside_ = asides.size() - 1;
  return asides.back().second;
}

bool TInstallJournal::SetAside(std::string_view path) {
  set_aside_last_.clear();
  std::optional<uint32_t> attributes = Fs().Attributes(path);
  if (!attributes) return true;
  if (install_dir_.empty() || (*attributes & platform::kAttrDirectory) != 0) return false;
  const std::string name = FileNameOf(path);
  std::string& names = AsidesIn(FileDirNoSlash(path));
  const std::string aside = std::string(path) + czarchive::kSetAsideSuffix;
  const Status status = Fs().Rename(path, aside);
  if (status == Status::kOk) {
    names += name;
    names += '\n';
    set_aside_last_ = path;
    return true;
  }
  // A second entry of the same name: what is there is this run's own file,
  // and the earlier version is already set aside.
  if (status == Status::kAlreadyExists && HoldsName(names, name)) {
    set_aside_last_ = path;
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
  // Noted once it exists: noted before, a run killed in between would have a
  // later run delete the earlier version's file of that name.
  changes_.new_files.emplace_back(path);
  Note(kFileLine, path);
}

void TInstallJournal::Commit() {
  if (install_dir_.empty()) return;
  // Once this line is written, a run killed below is completed by the next
  // one (the copies deleted), never undone halfway.
  if (!changes_.asides.empty()) Note(kDoneLine, StripTrailingSlash(install_dir_));
  // (Named members rather than a structured binding: clang 14 captures no
  // binding in a lambda.)
  for (const auto& aside : changes_.asides) {
    const std::string& folder = aside.first;
    ForEachName(aside.second, [&](std::string_view name) {
      DeleteFileAny(folder + "\\" + std::string(name) + czarchive::kSetAsideSuffix);
    });
  }
  DeleteJournal();
  changes_ = Changes();
  made_.clear();
}

TUndoCounts TInstallJournal::RollBack() {
  if (install_dir_.empty()) return {};
  const Changes changes = std::move(changes_);
  changes_ = Changes();
  made_.clear();
  return Undo(changes, journal_path_);
}

TUndoCounts TInstallJournal::Undo(const Changes& changes, const std::string& journal) {
  TUndoCounts counts;
  // The copies first: a file that this run wrote twice is set aside as well
  // as listed as new, and goes with the new files below.
  for (const auto& aside_folder : changes.asides) {
    const std::string& folder = aside_folder.first;
    ForEachName(aside_folder.second, [&](std::string_view name) {
      const std::string original = folder + "\\" + std::string(name);
      const std::string aside = original + czarchive::kSetAsideSuffix;
      if (!Fs().Attributes(aside)) return;
      std::optional<uint32_t> there = Fs().Attributes(original);
      if (there && ((*there & platform::kAttrDirectory) != 0 || !DeleteFileAny(original))) {
        ++counts.failed;
        return;
      }
      if (Fs().Rename(aside, original) == Status::kOk)
        ++counts.restored;
      else
        ++counts.failed;
    });
  }
  for (auto it = changes.new_files.rbegin(); it != changes.new_files.rend(); ++it) {
    std::optional<uint32_t> there = Fs().Attributes(*it);
    if (!there || (*there & platform::kAttrDirectory) != 0) continue;
    if (DeleteFileAny(*it))
      ++counts.removed_files;
    else
      ++counts.failed;
  }
  // Kept while something is left to undo; otherwise it goes before the
  // folders, the install folder itself perhaps among them.
  if (counts.failed == 0)
    DeleteJournal(journal);
  else if (journal == journal_path_)
    CloseJournal();
  for (auto it = changes.made_folders.rbegin(); it != changes.made_folders.rend(); ++it) {
    std::optional<uint32_t> attributes = Fs().Attributes(*it);
    if (!attributes || (*attributes & platform::kAttrReparsePoint) != 0 ||
        (*attributes & platform::kAttrDirectory) == 0)
      continue;
    // Everything in a folder the run made is the run's; its subfolders went
    // before it.
    std::vector<std::string> files;
    Fs().ListDirectory(*it, [&](const platform::DirEntry& entry) {
      if ((entry.attributes & platform::kAttrDirectory) == 0) files.push_back(entry.name);
    });
    for (const std::string& name : files) {
      const std::string path = *it + "\\" + name;
      if (path == journal_path_ || path == journal) continue;
      if (DeleteFileAny(path)) ++counts.removed_files;
    }
    if (RemoveDirAny(*it)) ++counts.removed_folders;
  }
  return counts;
}

TUndoCounts TInstallJournal::RecoverEarlierRun() {
  if (install_dir_.empty()) return {};
  // Characters share install folders (and the uninstaller's and the Start
  // menu's): another character's killed run may hold a name this run needs
  // for its own copies, so every journal in the folder is undone.
  platform::System& system = *platform::Current().system;
  const std::string own = system.LowerAnsi(journal_path_);
  std::vector<std::string> journals{journal_path_};
  Fs().ListDirectory(StripTrailingSlash(install_dir_), [&](const platform::DirEntry& entry) {
    if ((entry.attributes & platform::kAttrDirectory) != 0 || !entry.exact_name) return;
    if (!EndsWith(entry.name, czarchive::kJournalSuffix)) return;
    const std::string path = install_dir_ + entry.name;
    if (system.LowerAnsi(path) != own) journals.push_back(path);
  });
  TUndoCounts counts;
  for (const std::string& journal : journals) counts += RecoverJournal(journal);
  return counts;
}

TUndoCounts TInstallJournal::RecoverJournal(const std::string& journal) {
  std::optional<std::string> text = ReadWhole(journal);
  if (!text || !text->starts_with(kHeader)) return {};

  Changes changes;
  bool done = false;
  std::vector<std::string> aside_folders;
  size_t start = kHeader.size();
  while (start < text->size()) {
    size_t end = text->find("\r\n", start);
    if (end == std::string::npos) end = text->size();  // a line cut by the kill
    const std::string_view line = std::string_view(*text).substr(start, end - start);
    start = end + 2;
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view kind = line.substr(0, blank);
    const std::string path(line.substr(blank + 1));
    if (kind == kDoneLine) {
      done = true;
      continue;
    }
    // Copies may lie in a root itself; a folder made or a file added lies
    // below one.
    if (!InRoots(path, kind == kAsideLine)) continue;
    if (kind == kFolderLine) {
      if (std::find(changes.made_folders.begin(), changes.made_folders.end(), path) ==
          changes.made_folders.end())
        changes.made_folders.push_back(path);
    } else if (kind == kFileLine) {
      changes.new_files.push_back(path);
    } else if (kind == kAsideLine) {
      if (std::find(aside_folders.begin(), aside_folders.end(), path) == aside_folders.end())
        aside_folders.push_back(path);
    }
  }
  // Which copies there are, the folders themselves say.
  for (const std::string& folder : aside_folders) {
    std::string names;
    Fs().ListDirectory(folder, [&](const platform::DirEntry& entry) {
      if ((entry.attributes & platform::kAttrDirectory) != 0) return;
      if (!EndsWith(entry.name, czarchive::kSetAsideSuffix)) return;
      names += entry.name.substr(0, entry.name.size() - (sizeof czarchive::kSetAsideSuffix - 1));
      names += '\n';
    });
    if (!names.empty()) changes.asides.emplace_back(folder, std::move(names));
  }

  if (done) {
    // The run had succeeded: its copies are all that is left.
    TUndoCounts counts;
    for (const auto& aside : changes.asides) {
      const std::string& folder = aside.first;
      ForEachName(aside.second, [&](std::string_view name) {
        if (DeleteFileAny(folder + "\\" + std::string(name) + czarchive::kSetAsideSuffix))
          ++counts.removed_files;
      });
    }
    DeleteJournal(journal);
    return counts;
  }
  return Undo(changes, journal);
}

}  // namespace installer
