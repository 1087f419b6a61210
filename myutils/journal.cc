#include "myutils/journal.h"

#include <algorithm>

#include "czarchive/entrycheck.h"  // the copies' and journals' suffixes (constants only)
#include "myutils/MyUtils.h"
#include "myutils/linkguard.h"
#include "myutils/relpath.h"
#include "myutils/texts.h"

namespace {

using platform::Status;

/// The names an undo never deletes in another character's stead (the
/// installer's texts name them for its own use).
constexpr std::string_view kRecordFile = "UINSTALL.INI";  // folded
constexpr std::string_view kUninstallerFile = "DROPFIG.EXE";
constexpr std::string_view kOrvExtension = ".ORV";
/// The largest uninstall record read for the keep list.
constexpr int64_t kMaxRecordBytes = 16 << 20;

platform::FileSystem& Fs() { return *platform::Current().fs; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

/// "/" turned into "\": a slash is never the second byte of a character.
std::string Backslashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string FoldedPath(std::string_view path) { return FoldCase(Backslashed(path)); }

/// A folder's path with one trailing backslash.
std::string WithBackslash(std::string_view folder) { return StripTrailingSlash(folder) + "\\"; }

/// The whole of a regular file of at most `cap` bytes.
std::optional<std::string> ReadCapped(platform::File& file, int64_t cap) {
  const int64_t size = file.Size();
  if (size < 0 || size > cap) return std::nullopt;
  if (!file.Seek(0, 0)) return std::nullopt;
  std::string text;
  text.reserve(static_cast<size_t>(size));
  char buffer[8192];
  for (;;) {
    const int64_t got = file.Read(buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    if (static_cast<int64_t>(text.size()) > cap) return std::nullopt;
  }
  return text;
}

uint64_t Fnv1a64(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

/// True when `path` is a folder and no link.
bool IsPlainFolder(const std::string& path) {
  const std::optional<uint32_t> attributes = Fs().Attributes(path);
  return attributes && (*attributes & platform::kAttrDirectory) != 0 &&
         (*attributes & platform::kAttrReparsePoint) == 0;
}

/// Calls visit with each line of `text` that ends in CR LF.
template <typename Visit>
bool ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) return true;  // a line cut by a kill
    if (!visit(text.substr(start, end - start))) return false;
    start = end + 2;
  }
}

/// The copy of `folder` that the run with `token` set aside whole: a folder
/// (not a link) beside it whose name is a copy name of its name under the
/// token. nullopt when there is none.
std::optional<std::string> FolderCopy(const std::string& folder, std::string_view token) {
  const std::string parent = FileDirNoSlash(folder);
  const std::string name_key = FoldCase(FileNameOf(folder));
  std::optional<std::string> copy;
  ListFolder(parent, [&](const platform::DirEntry& entry) {
    if (copy || (entry.attributes & platform::kAttrReparsePoint) != 0 ||
        (entry.attributes & platform::kAttrDirectory) == 0)
      return;
    std::optional<std::string> original = SetAsideOriginal(entry.name, token);
    if (original && FoldCase(*original) == name_key) copy = parent + "\\" + entry.name;
  });
  return copy;
}

/// Deletes a folder set aside whole, or one made in its place: its files,
/// then itself. A folder, a link or a name without an exact form inside is
/// left, and so is the folder then. False when anything is left.
bool DeleteFolderOfFiles(const std::string& folder, TUndoCounts& counts) {
  std::vector<std::string> files;
  bool only_files = true;
  const bool listed = Fs().ListDirectory(folder, [&](const platform::DirEntry& entry) {
    if ((entry.attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) != 0 ||
        !entry.exact_name || !IsPlainName(entry.name))
      only_files = false;
    else
      files.push_back(entry.name);
  });
  if (!listed) return false;
  for (const std::string& name : files) {
    if (DeleteFileAny(folder + "\\" + name))
      ++counts.removed_files;
    else
      only_files = false;
  }
  if (!only_files || !RemoveDirAny(folder)) return false;
  ++counts.removed_folders;
  return true;
}

}  // namespace

bool DeleteFolderCopy(const std::string& copy, TUndoCounts& counts) {
  return DeleteFolderOfFiles(copy, counts);
}

std::string JournalOwner(std::string_view install_dir, std::string_view vendor,
                         std::string_view type) {
  std::string owner = FoldedPath(StripTrailingSlash(Backslashed(install_dir)));
  owner += '\t';
  owner += FoldCase(std::string(vendor) + "-" + std::string(type));
  return owner;
}

std::string JournalPath(std::string_view install_dir, std::string_view vendor,
                        std::string_view type) {
  const std::string base = platform::Current().shell->LocalAppDataFolder();
  if (base.empty()) return {};
  const uint64_t hash = Fnv1a64(JournalOwner(install_dir, vendor, type));
  return StripTrailingSlash(base) + "\\OrvelaDesk\\Journals\\" +
         IntToHexStr(static_cast<uint32_t>(hash >> 32), 8) +
         IntToHexStr(static_cast<uint32_t>(hash), 8) + czarchive::kJournalSuffix;
}

std::string SetAsideName(std::string_view name, std::string_view token, int attempt) {
  std::string copy(name);
  copy += '.';
  copy += token;
  if (attempt > 0) {
    copy += '-';
    copy += IntToDec(attempt);
  }
  return copy + czarchive::kSetAsideSuffix;
}

std::optional<std::string> SetAsideOriginal(std::string_view copy_name, std::string_view token) {
  if (!EndsWith(copy_name, czarchive::kSetAsideSuffix)) return std::nullopt;
  std::string_view rest = copy_name.substr(0, copy_name.size() - (sizeof czarchive::kSetAsideSuffix - 1));
  // "<name>.<token>" or "<name>.<token>-<attempt>"
  std::string tail = ".";
  tail += token;
  const size_t dash = rest.rfind('-');
  if (dash != std::string_view::npos && dash + 1 < rest.size() &&
      std::all_of(rest.begin() + dash + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      EndsWith(rest.substr(0, dash), tail))
    rest = rest.substr(0, dash);
  if (!EndsWith(rest, tail) || rest.size() == tail.size()) return std::nullopt;
  return std::string(rest.substr(0, rest.size() - tail.size()));
}

TJournalProblem ParseJournal(std::string_view text, std::string_view owner,
                             const std::vector<std::string>& known_roots,
                             std::vector<TJournalRun>* runs, std::string* bad_line) {
  runs->clear();
  bad_line->clear();
  if (text.empty()) return TJournalProblem::kNone;
  const std::string owner_line = "owner " + std::string(owner) + "\r\n";
  if (!text.starts_with(kJournalHeader) ||
      !text.substr(kJournalHeader.size()).starts_with(owner_line))
    return TJournalProblem::kNotOurs;
  std::vector<std::string> known;
  for (const std::string& root : known_roots)
    if (!root.empty()) known.push_back(FoldedPath(StripTrailingSlash(root)));

  std::vector<TJournalRun> read;
  std::string roots[10];  // of the current run, with a trailing backslash
  // One guard for each root: each folder below it is asked once whether it
  // is a link, however many lines lie in it.
  std::optional<TLinkGuard> guards[10];
  TJournalProblem problem = TJournalProblem::kNone;
  auto fail = [&](std::string_view line, TJournalProblem why) {
    *bad_line = std::string(line);
    problem = why;
    return false;
  };
  ForEachLine(text.substr(kJournalHeader.size() + owner_line.size()), [&](std::string_view line) {
    const size_t blank = line.find(' ');
    const std::string_view kind = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (kind == "run") {
      const bool plain = !rest.empty() && rest.size() <= 16 &&
                         std::all_of(rest.begin(), rest.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                         });
      if (!plain) return fail(line, TJournalProblem::kBadLine);
      read.emplace_back();
      read.back().token = std::string(rest);
      for (std::string& root : roots) root.clear();
      for (std::optional<TLinkGuard>& guard : guards) guard.reset();
      return true;
    }
    if (read.empty()) return fail(line, TJournalProblem::kBadLine);
    TJournalRun& run = read.back();
    if (kind == "done" && rest.empty()) {
      run.done = true;
      return true;
    }
    // "<kind> <n> <path>": n one digit.
    if (rest.size() < 2 || rest[0] < '0' || rest[0] > '9' || rest[1] != ' ')
      return fail(line, TJournalProblem::kBadLine);
    const int n = rest[0] - '0';
    const std::string path = Backslashed(rest.substr(2));
    if (kind == "root") {
      const std::string folded = FoldedPath(StripTrailingSlash(path));
      if (path.empty() || std::find(known.begin(), known.end(), folded) == known.end())
        return fail(line, TJournalProblem::kBadLine);
      roots[n] = WithBackslash(path);
      guards[n].emplace(roots[n]);
      return true;
    }
    if (roots[n].empty() || CheckRelativePath(path) != TRelPathProblem::kNone)
      return fail(line, TJournalProblem::kBadLine);
    const std::string full = StripTrailingSlash(roots[n] + path);
    if (guards[n]->FirstLink(full)) return fail(line, TJournalProblem::kLink);
    if (kind == "folder") {
      // A folder is made below a root, or is a root itself.
      if (std::find(run.made_folders.begin(), run.made_folders.end(), full) ==
          run.made_folders.end())
        run.made_folders.push_back(full);
    } else if (kind == "aside") {
      if (std::find(run.aside_folders.begin(), run.aside_folders.end(), full) ==
          run.aside_folders.end())
        run.aside_folders.push_back(full);
    } else if (kind == "file" && !path.empty()) {
      run.new_files.push_back(full);
    } else if (kind == "swap" && !path.empty()) {
      if (std::find(run.swapped_folders.begin(), run.swapped_folders.end(), full) ==
          run.swapped_folders.end())
        run.swapped_folders.push_back(full);
    } else {
      return fail(line, TJournalProblem::kBadLine);
    }
    return true;
  });
  if (problem != TJournalProblem::kNone) return problem;
  *runs = std::move(read);
  return TJournalProblem::kNone;
}

TKeepList::TKeepList(std::string_view host_dir, std::string_view own_record,
                     std::string_view vendor, std::string_view type)
    : own_record_(FoldedPath(own_record)),
      own_orv_(FoldCase(std::string(vendor) + "-" + std::string(type) + ".orv")) {
  const std::string host = WithBackslash(host_dir);
  if (host_dir.empty()) return;
  // Records lie exactly two folder levels below the uninstaller's folder.
  std::vector<std::string> records;
  ListFolder(StripTrailingSlash(host), [&](const platform::DirEntry& first) {
    if ((first.attributes & platform::kAttrDirectory) == 0 ||
        (first.attributes & platform::kAttrReparsePoint) != 0)
      return;
    ListFolder(host + first.name, [&](const platform::DirEntry& second) {
      if ((second.attributes & platform::kAttrDirectory) == 0 ||
          (second.attributes & platform::kAttrReparsePoint) != 0)
        return;
      const std::string folder = host + first.name + "\\" + second.name;
      ListFolder(folder, [&](const platform::DirEntry& file) {
        if ((file.attributes & platform::kAttrDirectory) == 0 && FoldCase(file.name) == kRecordFile)
          records.push_back(folder + "\\" + file.name);
      });
    });
  });
  for (const std::string& record : records) {
    if (FoldedPath(record) == own_record_) continue;
    others_ = true;
    std::unique_ptr<platform::File> file = Fs().Open(record, platform::OpenMode::kReadShared);
    std::optional<std::string> text;
    if (file) text = ReadCapped(*file, kMaxRecordBytes);
    if (!text) continue;
    // [options] Version and the [INSTALLEDFILE] items, read plainly: the
    // keys are what the installer wrote.
    std::string version = "0", section;
    std::vector<std::string> items;
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      std::string_view line = std::string_view(*text).substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.starts_with("[")) {
        section = FoldCase(line);
        continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string key = FoldCase(line.substr(0, equals));
      const std::string_view value = line.substr(equals + 1);
      if (section == "[OPTIONS]" && key == "VERSION") version = std::string(value);
      if (section == "[INSTALLEDFILE]" && key.starts_with("ITEM") && !value.empty())
        items.emplace_back(value);
    }
    // The items' folder: the record folder's parent for Version "0", its
    // grandparent otherwise (as the uninstaller takes it).
    std::string base = FileDirWithSlash(FileDirNoSlash(record));
    if (version != "0") base = FileDirWithSlash(FileDirNoSlash(base));
    for (const std::string& item : items)
      if (CheckRelativePath(item) == TRelPathProblem::kNone) listed_.insert(FoldedPath(base + item));
  }
}

bool TKeepList::Keeps(std::string_view path) const {
  const std::string folded = FoldedPath(path);
  const std::string name = FileNameOf(folded);
  if (name == kUninstallerFile && others_) return true;
  if (name == kRecordFile && folded != own_record_) return true;
  if (EndsWith(name, kOrvExtension) && name != own_orv_) return true;
  return listed_.count(folded) != 0;
}

TUndoCounts UndoRun(const TJournalRun& run, const TKeepList& keep, TCopies copies) {
  TUndoCounts counts;
  // The copies first, which the folders themselves list: a copy this run
  // made of its own earlier write goes back too, and is then deleted with
  // the new files below.
  std::vector<std::pair<std::string, std::string>> found;  // copy, original
  if (run.copies) {
    found = *run.copies;
  } else {
    for (const std::string& folder : run.aside_folders) {
      Fs().ListDirectory(folder, [&](const platform::DirEntry& entry) {
        if ((entry.attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) != 0 ||
            !entry.exact_name)
          return;
        std::optional<std::string> original = SetAsideOriginal(entry.name, run.token);
        if (original && CheckRelativePath(*original) == TRelPathProblem::kNone &&
            original->find('\\') == std::string::npos)
          found.emplace_back(folder + "\\" + entry.name, folder + "\\" + *original);
      });
    }
  }
  {
    for (const auto& [copy, original] : found) {
      if (copies == TCopies::kDiscard || run.done) {
        if (DeleteFileAny(copy))
          ++counts.removed_files;
        else
          ++counts.failed;
        continue;
      }
      std::optional<uint32_t> there = Fs().Attributes(original);
      if (there && (*there & platform::kAttrDirectory) != 0) {
        ++counts.failed;
        continue;
      }
      if (there && !DeleteFileAny(original)) {
        // Held by another program without delete sharing: written back in
        // place, as it was overwritten.
        if (Fs().Copy(copy, original, false) == Status::kOk && DeleteFileAny(copy))
          ++counts.restored;
        else
          ++counts.failed;
        continue;
      }
      if (Fs().Rename(copy, original) == Status::kOk)
        ++counts.restored;
      else
        ++counts.failed;
    }
  }
  if (run.done) {
    // It succeeded: its files are the installed ones, and its folders set
    // aside whole are left to delete.
    for (const std::string& folder : run.swapped_folders)
      if (const std::optional<std::string> copy = FolderCopy(folder, run.token))
        if (!DeleteFolderOfFiles(*copy, counts)) ++counts.failed;
    return counts;
  }
  for (auto it = run.new_files.rbegin(); it != run.new_files.rend(); ++it) {
    std::optional<uint32_t> there = Fs().Attributes(*it);
    if (!there || (*there & (platform::kAttrDirectory | platform::kAttrReparsePoint)) != 0)
      continue;
    if (keep.Keeps(*it)) {
      ++counts.kept;
      continue;
    }
    if (DeleteFileAny(*it))
      ++counts.removed_files;
    else
      ++counts.failed;
  }
  for (auto it = run.made_folders.rbegin(); it != run.made_folders.rend(); ++it) {
    std::optional<uint32_t> attributes = Fs().Attributes(*it);
    if (!attributes || (*attributes & platform::kAttrReparsePoint) != 0 ||
        (*attributes & platform::kAttrDirectory) == 0)
      continue;
    // A file in a folder the run made is the run's, unless another
    // character's record claims it; its subfolders went before it.
    std::vector<std::string> files;
    ListFolder(*it, [&](const platform::DirEntry& entry) {
      if ((entry.attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) == 0)
        files.push_back(entry.name);
    });
    for (const std::string& name : files) {
      const std::string path = *it + "\\" + name;
      if (keep.Keeps(path)) {
        ++counts.kept;
        continue;
      }
      if (DeleteFileAny(path)) ++counts.removed_files;
    }
    if (RemoveDirAny(*it)) ++counts.removed_folders;
  }
  // Each folder set aside whole: the new one in its place goes first (its
  // subfolders went above), then the copy comes back, or is deleted with
  // the rest of the character. While its copy is there the folder in its
  // place is the run's; once the copy is back it is the original again.
  for (auto it = run.swapped_folders.rbegin(); it != run.swapped_folders.rend(); ++it) {
    const std::optional<std::string> copy = FolderCopy(*it, run.token);
    if (!copy) continue;  // back already, or never set aside
    if (Fs().Attributes(*it) && (!IsPlainFolder(*it) || !DeleteFolderOfFiles(*it, counts))) {
      ++counts.failed;
      continue;
    }
    if (copies == TCopies::kDiscard) {
      if (!DeleteFolderOfFiles(*copy, counts)) ++counts.failed;
    } else if (Fs().Rename(*copy, *it) == Status::kOk) {
      ++counts.restored;
    } else {
      ++counts.failed;
    }
  }
  return counts;
}

bool THeldJournal::Open(const std::string& path) {
  file_.reset();
  path_ = path;
  if (path.empty()) return false;
  MakeDirTree(FileDirNoSlash(path));
  // Never a link or a folder in the journal's place.
  std::optional<uint32_t> attributes = Fs().Attributes(path);
  if (attributes && (*attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) != 0) {
    ShowError(std::string(myutils::texts::kJournalOdd) + path);
    return false;
  }
  Status status = Status::kOk;
  file_ = Fs().Open(path, platform::OpenMode::kHoldExclusive, &status);
  if (file_) return true;
  if (status == Status::kInUse)
    ShowError(myutils::texts::kJournalInUse);
  else if (status == Status::kAccessDenied)
    ShowError(std::string(myutils::texts::kJournalOdd) + path);
  else
    ShowError(std::string(myutils::texts::kJournalUnopened) + path);
  return false;
}

std::optional<std::string> THeldJournal::ReadAll() {
  if (!file_) return std::nullopt;
  std::optional<std::string> text = ReadCapped(*file_, kMaxJournalBytes);
  if (!text) ShowError(std::string(myutils::texts::kJournalOdd) + path_);
  file_->Seek(0, 2);
  return text;
}

bool THeldJournal::Append(std::string_view text) {
  return file_ && file_->Write(text.data(), text.size());
}

bool THeldJournal::Clear() { return file_ && file_->Seek(0, 0) && file_->Truncate(); }

bool THeldJournal::CloseAndDelete() {
  // Emptied first: should the deletion fail, what is left asks for nothing.
  Clear();
  file_.reset();
  return !Fs().Attributes(path_) || DeleteFileAny(path_);
}

TUndoCounts RecoverJournal(THeldJournal& journal, std::string_view owner,
                           const std::vector<std::string>& known_roots, const TKeepList& keep,
                           TCopies copies) {
  TUndoCounts counts;
  std::optional<std::string> text = journal.ReadAll();
  if (!text) {
    counts.stopped = true;
    return counts;
  }
  std::vector<TJournalRun> runs;
  std::string bad_line;
  switch (ParseJournal(*text, owner, known_roots, &runs, &bad_line)) {
    case TJournalProblem::kNone:
      break;
    case TJournalProblem::kNotOurs:
      ShowError(std::string(myutils::texts::kJournalNotOurs) + journal.path());
      counts.stopped = true;
      return counts;
    case TJournalProblem::kBadLine:
    case TJournalProblem::kLink:
      ShowError(std::string(myutils::texts::kJournalBadLine) + journal.path() + "\r\n" + bad_line);
      counts.stopped = true;
      return counts;
  }
  // The latest run first: an earlier one's copies are older still.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    TUndoCounts run = UndoRun(*it, keep, copies);
    run.unfinished = run.failed > 0 && !it->done && copies == TCopies::kRestore;
    counts += run;
  }
  // Emptied last, once nothing is left to undo: a recovery killed before
  // this is done again, whole, by the next run.
  if (counts.failed == 0) journal.Clear();
  return counts;
}
