#include "czarchive/czarchive.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "czarchive/cp932.h"
#include "czarchive/entrycheck.h"
#include "czarchive/texts.h"
#include "czarchive/zipstream.h"
#include "myutils/MyUtils.h"
#include "platform/platform.h"

namespace {

/// Stored names are read into a buffer of this size; longer ones are cut.
constexpr size_t kNameBufferSize = 261;
/// Entry data is copied to the output file in blocks of this size.
constexpr unsigned kWorkBufferSize = 32768;
/// The result of ExtractCurrent for failures that have no library code.
constexpr int kFailed = -1;

unzFile Zip(void* handle) { return static_cast<unzFile>(handle); }

std::string Message(const char* text, std::string_view path) {
  std::string message(text);
  message += path;
  return message;
}

/// The current entry's information and its name as used: up to its first
/// NUL, at most kNameBufferSize bytes, in code page 932. A name flagged as
/// UTF-8 is read whole and converted before it is cut; one without a
/// code-page-932 form sets *unconvertible and comes back with '?' in place
/// of what does not convert, for a message. False when the library fails.
bool CurrentEntry(unzFile zip, unz_file_info64* info, std::string* name,
                  bool* unconvertible = nullptr) {
  char buffer[kNameBufferSize] = {};
  if (unzGetCurrentFileInfo64(zip, info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if (unconvertible) *unconvertible = false;
  if ((info->flag & czarchive::kUtf8NameFlag) == 0) {
    name->assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
  }
  // Room for the terminating NUL the library adds after a whole name.
  std::string utf8(static_cast<size_t>(info->size_filename) + 1, '\0');
  if (unzGetCurrentFileInfo64(zip, nullptr, utf8.data(), static_cast<uLong>(utf8.size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  utf8.resize(strnlen(utf8.data(), utf8.size()));
  std::optional<std::string> converted = czarchive::NameInCodePage(utf8, info->flag);
  if (!converted && unconvertible) *unconvertible = true;
  *name = converted ? *converted : czarchive::Utf8ToCp932Lenient(utf8);
  if (name->size() > kNameBufferSize) name->resize(kNameBufferSize);
  return converted.has_value() || unconvertible != nullptr;
}

/// True when a name (as used) is what a lookup for `key` finds: the same
/// length and the same bytes once 'a'-'z' are folded to 'A'-'Z'. The library
/// refuses keys of 256 bytes or more.
bool MatchesKey(std::string_view name, std::string_view key) {
  constexpr size_t kLongestKey = 255;
  if (key.size() > kLongestKey || name.size() != key.size()) return false;
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < name.size(); ++i)
    if (fold(name[i]) != fold(key[i])) return false;
  return true;
}

TEntryTime EntryTimeOf(const tm_unz& date) {
  return {date.tm_year, date.tm_mon, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
}

/// The broken-down time of a stored DOS date and time (the date in the high
/// half), as the library gives it in tmu_date.
TEntryTime EntryTimeOfDos(uint32_t dos) {
  const uint32_t date = dos >> 16;
  return {((date >> 9) & 0x7F) + 1980, ((date >> 5) & 0x0F) - 1, date & 0x1F,
          (dos >> 11) & 0x1F, (dos >> 5) & 0x3F, (dos & 0x1F) * 2};
}

/// What a file written for an entry has, and a file that is not one cannot
/// have changed to: only the archive bit (or none) among its attributes,
/// the entry's size and its time. Such a file may be in place; its contents
/// tell.
bool MayBeInPlace(uint32_t attributes, uint64_t file_size, const platform::FileTime& last_write,
                  uint64_t size, const std::optional<platform::FileTime>& entry_utc) {
  return (attributes == platform::kAttrArchive || attributes == platform::kAttrNormal) &&
         file_size == size && entry_utc && last_write == *entry_utc;
}

/// The time a file gets for an entry's local time; none when it does not
/// convert. A stored month of 0 gives Month 0xFFFFFFFF, so month 0 here,
/// which the conversion refuses: the file then keeps its times.
std::optional<platform::FileTime> UtcOf(const TEntryTime& time) {
  platform::SystemTime local;
  local.year = static_cast<int>(time.Year);
  local.month = static_cast<int>(time.Month + 1);
  local.day = static_cast<int>(time.Day);
  local.hour = static_cast<int>(time.Hour);
  local.minute = static_cast<int>(time.Minute);
  local.second = static_cast<int>(time.Second);
  local.milliseconds = 0;
  return platform::Current().system->LocalToUtc(local);
}

}  // namespace

TZlibArchiver::TZlibArchiver(std::string_view archive_path) : ArchivePath(archive_path) {}

TZlibArchiver::~TZlibArchiver() { CloseZip(); }

void TZlibArchiver::SetUseFolders(bool value) { UseFolders = value; }

void TZlibArchiver::SetConfirmOverwrite(bool value) { ConfirmOverwrite = value; }

uint32_t TZlibArchiver::OpenArchive() {
  EntryIndex = 0;
  uint32_t count = 0;
  if (!OpenAndCheck(&count, nullptr)) return 0;
  EntryCount = count;
  return EntryCount;
}

bool TZlibArchiver::OpenAndCheck(uint32_t* entry_count, Lookup* lookup) {
  CloseZip();  // a second open must not lose the first handle
  // Folders seen by an earlier run may have gone since.
  known_dest_ = {};
  known_folder_ = {};
  planned_keys_.clear();
  planned_.clear();
  whole_folder_answers_.clear();
  ZipHandle = czarchive::OpenZip(ArchivePath.c_str());
  if (!ZipHandle) {
    ShowError(Message(czarchive::texts::kOpenFailed, ArchivePath));
    return false;
  }
  unzFile zip = Zip(ZipHandle);
  unz_global_info64 global = {};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    ShowError(Message(czarchive::texts::kInfoFailed, ArchivePath));
    CloseZip();
    return false;
  }
  if (!CheckAllEntries(global.number_entry, lookup)) {
    CloseZip();
    return false;
  }
  *entry_count = static_cast<uint32_t>(global.number_entry);
  return true;
}

bool TZlibArchiver::CheckAllEntries(uint64_t count, Lookup* lookup) {
  if (count == 0) return true;
  unzFile zip = Zip(ZipHandle);
  // minizip takes a count of 0xFFFF for an overflowed one and walks past it
  // in a lookup: then the check walks on to the end of the directory too.
  const bool open_ended = count == 0xFFFF;
  std::string name;
  unz_file_info64 info = {};
  // Two entries that Windows would take for one file (letter case aside)
  // could not both be installed, nor both be undone.
  czarchive::TEntryNameSet names;
  std::string earlier;
  // Room for the names and the plan at once, for at most as many entries
  // as an archive without ZIP64 holds: the stated count is the archive's
  // word.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(count, 0xFFFF));
  names.Reserve(room);
  if (whole_folders_) planned_.reserve(room);
  int err = unzGoToFirstFile(zip);
  for (uint64_t i = 0; err == UNZ_OK; ++i) {
    bool unconvertible = false;
    if (!CurrentEntry(zip, &info, &name, &unconvertible)) {
      err = UNZ_BADZIPFILE;
      break;
    }
    if (unconvertible) {
      // A UTF-8 name with no code-page-932 form cannot be installed as it
      // was meant; shown with '?' for what does not convert.
      ShowError(Message(czarchive::texts::kUnsafeName, name));
      return false;
    }
    // The lookup compares the names as used, so that a name stored in UTF-8
    // is found by its code-page-932 form.
    if (lookup && !lookup->found && MatchesKey(name, lookup->key)) {
      unz64_file_pos position = {};
      lookup->found = unzGetFilePos64(zip, &position) == UNZ_OK;
      lookup->directory_offset = position.pos_in_zip_directory;
      lookup->number = position.num_of_file;
    }
    switch (czarchive::CheckEntry(name, info.flag, info.compression_method)) {
      case czarchive::TEntryProblem::kNone:
        break;
      case czarchive::TEntryProblem::kUnsafeName:
        ShowError(Message(czarchive::texts::kUnsafeName, name));
        return false;
      case czarchive::TEntryProblem::kUnsupported:
        ShowError(Message(czarchive::texts::kUnsupportedEntry, name));
        return false;
    }
    if (!names.Add(name, &earlier)) {
      ShowError(Message(czarchive::texts::kSameName, earlier + " / " + name));
      return false;
    }
    if (inspector_ && !inspector_(i, count, name)) return false;
    if (whole_folders_ && !open_ended && i + not_run_ < count &&
        !EndsWithSlash(name, static_cast<int>(name.size()))) {
      const std::string key = czarchive::EntryKey(name);
      planned_.push_back({static_cast<uint32_t>(planned_keys_.size()),
                          static_cast<uint32_t>(key.size()), static_cast<uint32_t>(info.dosDate),
                          static_cast<uint32_t>(info.crc), info.uncompressed_size});
      planned_keys_ += key;
    }
    const bool more_stated = i + 1 < count;
    if (!more_stated && !open_ended) break;
    err = unzGoToNextFile(zip);
    if (err != UNZ_OK && !more_stated) {
      // Past the stated count, the first entry that cannot be read is the end.
      err = UNZ_OK;
      break;
    }
  }
  std::sort(planned_.begin(), planned_.end(), [this](const PlannedFile& a, const PlannedFile& b) {
    return PlannedKey(a) < PlannedKey(b);
  });
  if (err == UNZ_OK) err = unzGoToFirstFile(zip);
  if (err != UNZ_OK) {
    // Entries that cannot be read cannot be vouched for either.
    ShowError(Message(czarchive::texts::kInfoFailed, ArchivePath));
    return false;
  }
  return true;
}

int TZlibArchiver::ExtractCurrent(std::string& entry_name, std::string_view dest_dir) {
  unzFile zip = Zip(ZipHandle);
  unz_file_info64 info = {};
  std::string stored_name;
  if (!zip || !CurrentEntry(zip, &info, &stored_name)) {
    ShowError(Message(czarchive::texts::kEntryOpenFailed, ArchivePath));
    return kFailed;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWorkBufferSize]);
  if (!buffer) {
    ShowError(czarchive::texts::kOutOfMemory);
    return kFailed;
  }
  entry_name = stored_name;

  std::string name = ToBackslashes(stored_name);
  std::string folder_part = FileDirNoSlash(name);
  std::string out_path(dest_dir);
  std::string folder_path;  // the entry's own folder below dest_dir, if any
  // A folder that cannot be made shows up below as a file that cannot be
  // created, with the path that failed.
  EnsureFolder(dest_dir, known_dest_);
  bool folder_made = known_dest_.made;
  if (UseFolders && !folder_part.empty()) {
    out_path += folder_part;
    folder_path = out_path;
    EnsureFolder(out_path, known_folder_);
    folder_made = known_folder_.made;
    out_path += '\\';
  }
  out_path += FileNameOf(name);

  int err = unzOpenCurrentFile(zip);
  if (err != UNZ_OK) {
    ShowError(Message(czarchive::texts::kEntryOpenFailed, out_path));
    return err;
  }

  // A name ending in a separator is a folder entry; a trailing 0x5C that is
  // the second byte of a double-byte character is not a separator.
  bool skip = EndsWithSlash(out_path, static_cast<int>(out_path.size())) ||
              (ConfirmOverwrite && FileExistsAt(out_path) &&
               AskUser(czarchive::texts::kConfirmOverwrite, platform::kMbYesNo) == platform::kIdNo);
  // In a folder this run made, no earlier file can be in place.
  const bool compared = !skip && KeepFilesInPlace && !folder_made;
  if (compared) {
    switch (CompareWithFile(EntryTimeOf(info.tmu_date), info.uncompressed_size, out_path,
                            buffer.get(), kWorkBufferSize)) {
      case InPlace::kNo:
        break;
      case InPlace::kNoEntryRead:
        // The entry is written from its start: open it again.
        unzCloseCurrentFile(zip);
        err = unzOpenCurrentFile(zip);
        if (err != UNZ_OK) {
          ShowError(Message(czarchive::texts::kEntryOpenFailed, out_path));
          return err;
        }
        break;
      case InPlace::kYes:
        skip = true;  // the CRC is still checked below
        break;
      case InPlace::kEntryUnreadable:
        ShowError(Message(czarchive::texts::kReadFailed, out_path));
        return kFailed;
    }
  }
  // An existing entry folder is asked about once, at its first entry: one
  // whose first file is in place is an update's that changes little.
  if (whole_folders_ && watcher_ && !ConfirmOverwrite && UseFolders && !folder_part.empty() &&
      !folder_made && (compared || !skip)) {
    // Looked up once for each stay in the folder, not for each entry.
    if (!known_folder_.whole) {
      const std::string key = czarchive::EntryKey(folder_part);
      auto [answer, first] = whole_folder_answers_.try_emplace(key, false);
      if (first && !skip)
        answer->second = RunReplacesEveryFile(folder_path, key) &&
                         watcher_->SetAsideFolder(folder_path);
      known_folder_.whole = answer->second;
    }
    if (*known_folder_.whole) folder_made = known_folder_.made = true;
  }
  if (!skip) {
    platform::FileSystem& fs = *platform::Current().fs;
    if (watcher_ && !watcher_->BeforeFile(out_path)) {
      ShowError(Message(czarchive::texts::kWriteFailed, out_path));
      return kFailed;
    }
    std::unique_ptr<platform::File> out = fs.Open(out_path, platform::OpenMode::kCreateAlways);
    // A read-only file refuses to be truncated: delete it and try once more.
    if (!out && DeleteFileAny(out_path)) out = fs.Open(out_path, platform::OpenMode::kCreateAlways);
    if (!out) {
      ShowError(Message(czarchive::texts::kWriteFailed, out_path));
      return kFailed;
    }
    if (watcher_) watcher_->FileCreated(out_path);
    // After a failure here the entry stays open; the library closes it with
    // the next entry or the archive.
    for (;;) {
      int got = unzReadCurrentFile(zip, buffer.get(), kWorkBufferSize);
      if (got < 0) {
        ShowError(Message(czarchive::texts::kReadFailed, out_path));
        return got;
      }
      if (got == 0) break;
      if (!out->Write(buffer.get(), static_cast<size_t>(got))) {
        ShowError(Message(czarchive::texts::kWriteFailed, out_path));
        return kFailed;
      }
    }
    // The time is set through the handle just written rather than by
    // opening the file again: the same result, a third of the system calls.
    SetEntryTime(*out, EntryTimeOf(info.tmu_date));
  }

  // The CRC is compared only here, once the whole entry has been read: a
  // mismatch leaves the complete file, with its time, behind.
  err = unzCloseCurrentFile(zip);
  if (err != UNZ_OK) {
    ShowError(Message(czarchive::texts::kCloseFailed, ArchivePath));
    return err;
  }
  return 0;
}

int TZlibArchiver::ExtractNext(std::string& entry_name, std::string_view dest_dir) {
  if (ExtractCurrent(entry_name, dest_dir) != 0) return 0;
  if (EntryIndex >= static_cast<int64_t>(EntryCount) - 1) {
    CloseZip();
    return -1;
  }
  ++EntryIndex;
  if (unzGoToNextFile(Zip(ZipHandle)) != UNZ_OK) {
    ShowError(Message(czarchive::texts::kNextFailed, ArchivePath));
    return 0;
  }
  return 1;
}

bool TZlibArchiver::CloseArchive() { return CloseZip(); }

void TZlibArchiver::EnsureFolder(std::string_view folder, KnownFolder& known) {
  if (folder == known.path) return;
  known = {};
  known.made = !IsDirectory(folder);
  if (!known.made || (watcher_ ? watcher_->MakeFolders(folder) : MakeDirTree(folder)))
    known.path = folder;
}

bool TZlibArchiver::CloseZip() {
  if (!ZipHandle) return false;
  int err = unzClose(Zip(ZipHandle));
  ZipHandle = nullptr;
  return err == UNZ_OK;
}

bool TZlibArchiver::ExtractNamed(std::string_view entry_name, std::string_view dest_dir) {
  uint32_t ignored_count = 0;
  Lookup lookup;
  lookup.key = ToSlashes(entry_name);
  if (!OpenAndCheck(&ignored_count, &lookup)) return false;
  bool result = false;
  unz64_file_pos position{lookup.directory_offset, lookup.number};
  if (!lookup.found || unzGoToFilePos64(Zip(ZipHandle), &position) != UNZ_OK) {
    ShowError(Message(czarchive::texts::kNotFound, entry_name));
  } else {
    std::string discarded;
    result = ExtractCurrent(discarded, dest_dir) == 0;
  }
  CloseZip();
  return result;
}

void TZlibArchiver::ApplyEntryTime(std::string_view path, const TEntryTime& time) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadWriteExclusive);
  if (file) SetEntryTime(*file, time);
}

void TZlibArchiver::SetEntryTime(platform::File& file, const TEntryTime& time) {
  platform::FileTime last_access;
  bool have_access = file.GetTimes(nullptr, &last_access, nullptr);
  std::optional<platform::FileTime> utc = UtcOf(time);
  if (!utc) return;
  file.SetTimes(&*utc, have_access ? &last_access : nullptr, &*utc);
}

std::string_view TZlibArchiver::PlannedKey(const PlannedFile& file) const {
  return std::string_view(planned_keys_).substr(file.key_offset, file.key_size);
}

bool TZlibArchiver::RunReplacesEveryFile(const std::string& folder, const std::string& key) const {
  bool every = true;
  size_t files = 0;
  // Files with their entry's attributes, size and time, by name.
  std::vector<std::pair<std::string, const PlannedFile*>> alike;
  const bool listed = platform::Current().fs->ListDirectory(folder, [&](const platform::DirEntry& entry) {
    if (!every) return;
    every = (entry.attributes & (platform::kAttrDirectory | platform::kAttrReparsePoint)) == 0 &&
            entry.exact_name && IsPlainName(entry.name);
    if (!every) return;
    const std::string file_key = czarchive::EntryKey(key + "\\" + entry.name);
    auto planned = std::lower_bound(
        planned_.begin(), planned_.end(), file_key,
        [this](const PlannedFile& p, const std::string& k) { return PlannedKey(p) < k; });
    every = planned != planned_.end() && PlannedKey(*planned) == file_key;
    if (every && MayBeInPlace(entry.attributes, entry.size, entry.last_write, planned->size,
                              UtcOf(EntryTimeOfDos(planned->dos_time))))
      alike.emplace_back(entry.name, &*planned);
    ++files;
  });
  if (!listed || !every || files == 0) return false;
  // Such a file may be in place; one whose CRC is not its entry's is not.
  for (const auto& [name, planned] : alike)
    if (MayHoldEntry(folder + "\\" + name, planned->crc)) return false;
  return true;
}

bool TZlibArchiver::MayHoldEntry(const std::string& path, uint32_t crc) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadShared);
  if (!file) return true;  // unread, so not known to differ
  std::vector<unsigned char> buffer(kWorkBufferSize);
  uLong file_crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const int64_t got = file->Read(buffer.data(), buffer.size());
    if (got < 0) return true;
    if (got == 0) return file_crc == crc;
    file_crc = crc32(file_crc, buffer.data(), static_cast<uInt>(got));
  }
}

TZlibArchiver::InPlace TZlibArchiver::CompareWithFile(const TEntryTime& time, uint64_t size,
                                                      std::string_view path, char* entry_buffer,
                                                      size_t buffer_size) {
  platform::FileSystem& fs = *platform::Current().fs;
  // What a written file has: no attribute but the archive bit (which an
  // unchanged file may lack; it marks files changed since a backup). Read-
  // only, hidden and system files, folders and links are written anew.
  const std::optional<uint32_t> attributes = fs.Attributes(path);
  if (!attributes || (*attributes != platform::kAttrArchive && *attributes != platform::kAttrNormal))
    return InPlace::kNo;
  std::unique_ptr<platform::File> file = fs.Open(path, platform::OpenMode::kReadShared);
  platform::FileTime last_write;
  if (!file || !file->GetTimes(nullptr, nullptr, &last_write) ||
      !MayBeInPlace(*attributes, static_cast<uint64_t>(file->Size()), last_write, size, UtcOf(time)))
    return InPlace::kNo;

  if (!file_buffer_) file_buffer_.reset(new (std::nothrow) char[buffer_size]);
  if (!file_buffer_) return InPlace::kNo;
  unzFile zip = Zip(ZipHandle);
  for (;;) {
    const int got = unzReadCurrentFile(zip, entry_buffer, static_cast<unsigned>(buffer_size));
    if (got < 0) return InPlace::kEntryUnreadable;
    if (got == 0) return InPlace::kYes;
    size_t have = 0;
    while (have < static_cast<size_t>(got)) {
      const int64_t read = file->Read(file_buffer_.get() + have, static_cast<size_t>(got) - have);
      if (read <= 0) return InPlace::kNoEntryRead;
      have += static_cast<size_t>(read);
    }
    if (std::memcmp(entry_buffer, file_buffer_.get(), have) != 0) return InPlace::kNoEntryRead;
  }
}
