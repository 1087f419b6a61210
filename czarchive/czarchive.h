// TZlibArchiver: the installer's reader of its ZIP payload. It opens the file
// that holds the archive (an executable with a ZIP appended, or a plain ZIP),
// extracts entries into a destination folder one after another or one by
// name, and gives every written file the entry's stored time.
//
// Every failure is shown at once in an error box with a fixed text, mostly
// followed by the path concerned; the results only say success or failure.
// Before anything is extracted, every entry of the archive is checked: a name
// that could lead outside the destination folder, an encrypted entry or an
// unknown compression method stops the whole archive. Names flagged as UTF-8
// (general-purpose flag bit 11) are used in their code-page-932 form, checked
// as such, and stop the archive when they have none.
//
// All paths are code-page-932 Windows paths; destination folders end with a
// backslash.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"

/// An entry's stored DOS date and time, broken down. Month is 0..11, Year the
/// full year, Second always even.
struct TEntryTime {
  uint32_t Year = 1980, Month = 0, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

/// Someone who must be able to undo an extraction run: the reader lets it
/// make the folders and hears of every file before and after it is created.
class TExtractWatcher {
 public:
  virtual ~TExtractWatcher() = default;
  /// Makes a folder with its missing parents; true when it exists after.
  virtual bool MakeFolders(std::string_view folder) = 0;
  /// Called before a file is created at `path` (a file already there is to
  /// be replaced). False refuses the file; the reader then reports it as one
  /// that cannot be written.
  virtual bool BeforeFile(std::string_view path) = 0;
  /// Called once the file at `path` has been created.
  virtual void FileCreated(std::string_view path) = 0;
  /// Offered an existing folder every file of which the run replaces (see
  /// TZlibArchiver::SetWholeFolders): true when the watcher has set the
  /// folder aside whole and made a new, empty one in its place, which the
  /// run then fills as a folder of its own. False leaves the folder as it
  /// is, to be replaced file by file.
  virtual bool SetAsideFolder(std::string_view /*folder*/) { return false; }
};

class TZlibArchiver {
 public:
  /// A reader of the archive in `archive_path`; opens nothing yet.
  explicit TZlibArchiver(std::string_view archive_path);
  /// Callers close the archive first; one still open is closed here so that
  /// its file handle is not lost.
  virtual ~TZlibArchiver();
  TZlibArchiver(const TZlibArchiver&) = delete;
  TZlibArchiver& operator=(const TZlibArchiver&) = delete;

  void SetUseFolders(bool value);
  void SetConfirmOverwrite(bool value);
  /// True: an entry whose file is already in place, as its extraction
  /// would leave it, is left alone (not written again, and the watcher does
  /// not hear of it). In place means: a file of plain attributes (only the
  /// archive bit, or none), the entry's size and last-write time, and the
  /// entry's contents byte for byte. The entry is still read whole and its
  /// CRC checked, so a damaged entry fails as it would otherwise.
  void SetKeepFilesInPlace(bool value) { KeepFilesInPlace = value; }
  /// The watcher of later extractions (not owned); null for none.
  void SetWatcher(TExtractWatcher* watcher) { watcher_ = watcher; }
  /// With a watcher, and unless ConfirmOverwrite: an existing entry folder
  /// whose first entry is found not in place, and whose every file the run
  /// replaces, is offered to the watcher to set aside whole (one rename
  /// instead of one per file). Every file replaced means: a plain file, no
  /// folder or link beside the files; each named by an entry the run writes
  /// (all but the last `not_run` entries of the archive); and none of them
  /// possibly in place: a file with SetKeepFilesInPlace's attributes, size
  /// and time is read, and passes only when its CRC-32 is not its entry's.
  /// Takes effect with the next OpenArchive, which notes every entry.
  void SetWholeFolders(uint32_t not_run) {
    whole_folders_ = true;
    not_run_ = not_run;
  }

  /// Looks at each entry while the archive is checked (OpenArchive,
  /// ExtractNamed), once the entry has passed the reader's own checks: its
  /// 0-based index, the number of entries the archive states, and its name
  /// in code page 932 as stored ("/" or "\\"). False refuses the archive;
  /// the inspector has shown why.
  using TEntryInspector =
      std::function<bool(uint64_t index, uint64_t count, std::string_view name)>;
  /// The inspector of later checks; empty for none.
  void SetInspector(TEntryInspector inspector) { inspector_ = std::move(inspector); }

  /// Opens the archive and checks all its entries. The number of entries,
  /// with the first one current; 0 on failure (message shown) and for an
  /// archive without entries.
  uint32_t OpenArchive();

  /// Extracts the current entry into dest_dir. 0 when it was written or
  /// skipped by rule (a folder entry, or an overwrite the user declined);
  /// nonzero on failure (message shown). entry_name receives the name as
  /// stored, with "/" separators, cut to 261 bytes; a name flagged as UTF-8
  /// comes in its code-page-932 form, under which the file is written too.
  int ExtractCurrent(std::string& entry_name, std::string_view dest_dir);

  /// ExtractCurrent, then on to the next entry: 1 when the next entry is
  /// current, -1 when the entry was the last one (the archive is now closed),
  /// 0 on failure (message shown; the archive stays open).
  int ExtractNext(std::string& entry_name, std::string_view dest_dir);

  /// Closes the archive; false when none was open or the library failed.
  bool CloseArchive();

  /// Opens the archive, checks its entries, extracts the one named (with "\"
  /// or "/", letters in any case; UTF-8 names by their code-page-932 form)
  /// into dest_dir and closes the archive again.
  /// False when the archive, the entry or the extraction fails (message
  /// shown). Leaves EntryIndex and EntryCount alone.
  bool ExtractNamed(std::string_view entry_name, std::string_view dest_dir);

  /// Gives an existing file the creation and last-write time `time` (a local
  /// time, converted to UTC); keeps its last-access time. Silent: a file
  /// that cannot be opened or a time that does not convert changes nothing.
  void ApplyEntryTime(std::string_view path, const TEntryTime& time);

  /// The file that holds the archive; named by several messages.
  std::string ArchivePath;
  /// True: an entry's folders are recreated below the destination folder.
  /// False: every file goes directly into it under its bare name.
  bool UseFolders = true;
  /// True: the user is asked before an existing file is replaced.
  bool ConfirmOverwrite = false;
  /// See SetKeepFilesInPlace.
  bool KeepFilesInPlace = false;
  /// The library's handle of the open archive (an unzFile); null when closed.
  void* ZipHandle = nullptr;
  /// The number of entries of the open archive (set by OpenArchive).
  uint32_t EntryCount = 0;
  /// The 0-based index of the current entry of a sequential run.
  int32_t EntryIndex = 0;

 private:
  /// A name looked up while the entries are checked: the first entry whose
  /// name (in code page 932) matches the key, by its place in the directory.
  struct Lookup {
    std::string key;
    bool found = false;
    uint64_t directory_offset = 0;  // where the library finds it again
    uint64_t number = 0;
  };
  /// Opens ArchivePath into ZipHandle and checks every entry, looking up
  /// `lookup` on the way when given; false after an error box (and with the
  /// archive closed again).
  bool OpenAndCheck(uint32_t* entry_count, Lookup* lookup);
  /// Checks every entry of the open archive that a run or a lookup can
  /// reach (see CheckEntry), finds `lookup`, and makes the first entry
  /// current again; false after an error box for the first bad entry or an
  /// unreadable directory.
  bool CheckAllEntries(uint64_t count, Lookup* lookup);
  /// Closes ZipHandle if it is open; the library's result, or false.
  bool CloseZip();
  /// A folder an entry goes into, as a run last found it.
  struct KnownFolder {
    std::string path;
    bool made = false;  // this run made it: any file in it is the run's own
    /// Its answer in whole_folder_answers_, once looked up for this visit.
    std::optional<bool> whole;
  };
  /// Makes sure a folder exists (creating it with its parents), remembering
  /// it in `known` so that a run does not look at the same folder for every
  /// entry. A folder that cannot be made is not remembered.
  void EnsureFolder(std::string_view folder, KnownFolder& known);
  /// ApplyEntryTime on a file already open for writing.
  static void SetEntryTime(platform::File& file, const TEntryTime& time);

  /// How the file at a path compares with the current entry (opened).
  enum class InPlace {
    kNo,             // it differs; the entry was not read
    kNoEntryRead,    // it differs; part of the entry was read
    kYes,            // it is in place; the entry was read whole
    kEntryUnreadable,
  };
  /// Compares the file at `path` with the current entry, which is open and
  /// unread: attributes, size and last-write time first, then the contents.
  InPlace CompareWithFile(const TEntryTime& time, uint64_t size, std::string_view path,
                          char* entry_buffer, size_t buffer_size);

  /// Whether every file in the entry folder `folder` (its path and its
  /// EntryKey) is one the run replaces (see SetWholeFolders).
  bool RunReplacesEveryFile(const std::string& folder, const std::string& key) const;
  /// False when the file at `path` cannot hold an entry whose CRC-32 is
  /// `crc`: it reads whole and its CRC differs.
  static bool MayHoldEntry(const std::string& path, uint32_t crc);
  struct PlannedFile;
  std::string_view PlannedKey(const PlannedFile& file) const;

  TExtractWatcher* watcher_ = nullptr;
  TEntryInspector inspector_;
  /// SetWholeFolders: the entries the run writes, by EntryKey, sorted, with
  /// their size and stored time; and each entry folder's answer, once
  /// asked (true: set aside whole, now the run's own).
  struct PlannedFile {
    uint32_t key_offset, key_size;  // in planned_keys_
    uint32_t dos_time;              // as stored: date in the high half
    uint32_t crc;
    uint64_t size;
  };
  bool whole_folders_ = false;
  uint32_t not_run_ = 0;
  std::string planned_keys_;
  std::vector<PlannedFile> planned_;
  std::unordered_map<std::string, bool> whole_folder_answers_;
  // The destination and the entry folder found or made last.
  KnownFolder known_dest_;
  KnownFolder known_folder_;
  // The file's side of a comparison (CompareWithFile), made when first used.
  std::unique_ptr<char[]> file_buffer_;
};
