/*
 * Drives PosixFileSystem against a scratch folder and checks each Win32-style rule it keeps:
 * read-only entries refused for writing and deletion, flock-based sharing, opens limited to
 * regular files, exact time round trips, stamps, copy and rename, code-page-932 listing, symbolic
 * links seen as reparse points, and letter-case-blind lookup through CaseIndex. Each test sets up
 * the host side through ScratchDir, passing `Native` paths to POSIX and std::filesystem calls and
 * `Path` forms (which may use backslashes) to `fs_`. It then compares what the backend reports
 * with what stat or the files on disk show.
 */
#include "platform/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "tests/scratch.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder and a backend object, with helpers that look at a file through
// the File interface or through stat directly.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  /// The whole contents of an open file, read from its start.
  static std::string ReadAll(File& file) {
    std::string out;
    // A 12-byte file such as "old contents" takes reads of 7 and 5 bytes, then a read of 0 that
    // ends the loop.
    char buffer[7];  // small, so reads take several rounds
    // Origin 0 maps to SEEK_SET, so reading starts at byte 0 wherever earlier writes left the
    // position.
    file.Seek(0, 0);
    // A negative result, which is an error, also ends the loop, so an error gives whatever was
    // read so far rather than failing.
    for (int64_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    return out;
  }
  mode_t Mode(const std::string& rel) {
    struct stat st;
    EXPECT_EQ(stat(scratch_.Native(rel).c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits, leaving values that compare directly with
    // literals such as 0640.
    return st.st_mode & 07777;
  }

  testing_support::ScratchDir scratch_;
  PosixFileSystem fs_;
};

TEST_F(PosixFileSystemTest, ReadOnlyFileRefusesDeletionAndWritingUntilMadeNormal) {
  scratch_.Write("ro.txt", "keep");
  const std::string path = scratch_.Path("ro.txt");
  // Setting read-only clears all three write bits; a plain file then reports only kAttrReadOnly,
  // with no kAttrNormal added.
  ASSERT_EQ(fs_.SetAttributes(path, kAttrReadOnly), Status::kOk);
  EXPECT_EQ(fs_.Attributes(path), kAttrReadOnly);

  // Refused even as root, where the kernel alone would allow it.
  EXPECT_EQ(fs_.Unlink(path), Status::kAccessDenied);
  // Every writing mode is refused by the stat check before open runs, so kCreateAlways never gets
  // as far as truncating "keep".
  for (OpenMode mode : {OpenMode::kCreateAlways, OpenMode::kReadWriteAlways,
                        OpenMode::kReadWriteExclusive}) {
    Status status = Status::kOk;
    EXPECT_EQ(fs_.Open(path, mode, &status), nullptr);
    EXPECT_EQ(status, Status::kAccessDenied);
  }
  // kReadShared is the one mode that does not write, so it ignores the missing write bit.
  EXPECT_NE(fs_.Open(path, OpenMode::kReadShared), nullptr);
  EXPECT_EQ(scratch_.Read("ro.txt"), "keep");

  // Clearing read-only puts back only the owner's write bit, which is all IsReadOnly looks at.
  ASSERT_EQ(fs_.SetAttributes(path, kAttrNormal), Status::kOk);
  EXPECT_EQ(fs_.Attributes(path), kAttrNormal);
  EXPECT_EQ(fs_.Unlink(path), Status::kOk);
  EXPECT_FALSE(fs::exists(scratch_.Native("ro.txt")));
}

TEST_F(PosixFileSystemTest, FolderAttributesAndRemoval) {
  ASSERT_EQ(fs_.MakeDirectory(scratch_.Path("d")), Status::kOk);
  EXPECT_EQ(fs_.Attributes(scratch_.Path("d")), kAttrDirectory);
  // MakeDirectory finds the folder with StatFound and answers before calling mkdir.
  EXPECT_EQ(fs_.MakeDirectory(scratch_.Path("d")), Status::kAlreadyExists);
  // The parent folder is missing, so mkdir fails with ENOENT.
  EXPECT_EQ(fs_.MakeDirectory(scratch_.Path("missing\\d")), Status::kNotFound);
  // A folder is refused by Unlink before unlink(2) is tried.
  EXPECT_EQ(fs_.Unlink(scratch_.Path("d")), Status::kAccessDenied);

  scratch_.Write("d/f", "x");
  // rmdir fails with ENOTEMPTY or EEXIST, which map to kFailed as Windows reports a folder that is
  // not empty.
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("d")), Status::kFailed);  // not empty
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("d\\f")), Status::kFailed);  // a file
  ASSERT_EQ(fs_.Unlink(scratch_.Path("d\\f")), Status::kOk);

  // Read-only on a folder clears its write bits, and RemoveEmptyDirectory then refuses it by its
  // own check.
  ASSERT_EQ(fs_.SetAttributes(scratch_.Path("d"), kAttrReadOnly), Status::kOk);
  EXPECT_EQ(fs_.Attributes(scratch_.Path("d")), kAttrDirectory | kAttrReadOnly);
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("d")), Status::kAccessDenied);
  ASSERT_EQ(fs_.SetAttributes(scratch_.Path("d"), kAttrNormal), Status::kOk);
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("d")), Status::kOk);
  // The second removal finds nothing, so StatFound leaves ENOENT in errno.
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("d")), Status::kNotFound);
}

TEST_F(PosixFileSystemTest, MissingPathsAreNotFound) {
  const std::string missing = scratch_.Path("none\\x");
  Status status = Status::kOk;
  EXPECT_EQ(fs_.Open(missing, OpenMode::kReadShared, &status), nullptr);
  EXPECT_EQ(status, Status::kNotFound);
  // kReadWriteExclusive carries no O_CREAT, so open of a missing name fails rather than creating
  // it.
  EXPECT_EQ(fs_.Open(scratch_.Path("x"), OpenMode::kReadWriteExclusive, &status), nullptr);
  EXPECT_EQ(status, Status::kNotFound);
  EXPECT_EQ(fs_.Attributes(missing), std::nullopt);
  EXPECT_EQ(fs_.Stamp(missing), std::nullopt);
  EXPECT_EQ(fs_.Unlink(missing), Status::kNotFound);
  EXPECT_EQ(fs_.SetAttributes(missing, kAttrNormal), Status::kNotFound);
  // Copy opens the source read-only, and that open fails when nothing is at the path.
  EXPECT_EQ(fs_.Copy(missing, scratch_.Path("y"), false), Status::kNotFound);
  // A name with no character in code page 932 cannot exist.
  EXPECT_EQ(fs_.Open(scratch_.Path("\x85\x40"), OpenMode::kCreateAlways, &status), nullptr);
  EXPECT_EQ(status, Status::kNotFound);
}

TEST_F(PosixFileSystemTest, OpenModesCreateTruncateAndKeep) {
  scratch_.Write("a", "old contents");
  {
    // kReadWriteAlways adds O_CREAT but never truncates.
    auto file = fs_.Open(scratch_.Path("a"), OpenMode::kReadWriteAlways);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), "old contents");  // not truncated
  }
  {
    auto file = fs_.Open(scratch_.Path("b"), OpenMode::kReadWriteAlways);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 0);  // created empty
  }
  {
    // kCreateAlways truncates only after the lock is held; the fd is O_RDWR, so what was written
    // reads back.
    auto file = fs_.Open(scratch_.Path("a"), OpenMode::kCreateAlways);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 0);  // truncated
    ASSERT_TRUE(file->Write("new", 3));
    EXPECT_EQ(ReadAll(*file), "new");  // readable too
  }
  Status status = Status::kOk;
  // An empty relative path names the scratch folder itself, which StatFound finds as a folder and
  // Open refuses.
  EXPECT_EQ(fs_.Open(scratch_.Path(""), OpenMode::kReadShared, &status), nullptr);
  EXPECT_EQ(status, Status::kAccessDenied);  // a folder is no file
}

TEST_F(PosixFileSystemTest, AHeldFileShutsOutEveryOtherOpenUntilReleased) {
  const std::string path = scratch_.Path("journal");
  {
    // kHoldExclusive sets O_CREAT and takes LOCK_EX, so the missing journal is made and held in
    // one call.
    auto held = fs_.Open(path, OpenMode::kHoldExclusive);  // made when missing
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->Write("abc", 3));
    // flock locks belong to each open file description, so a second open in the same process
    // conflicts just as one in another process would; LOCK_NB turns the wait into EWOULDBLOCK,
    // reported as kInUse.
    for (OpenMode mode : {OpenMode::kReadShared, OpenMode::kCreateAlways,
                          OpenMode::kReadWriteAlways, OpenMode::kReadWriteExclusive,
                          OpenMode::kHoldExclusive}) {
      Status status = Status::kOk;
      EXPECT_EQ(fs_.Open(path, mode, &status), nullptr);
      EXPECT_EQ(status, Status::kInUse);
    }
  }
  // Leaving the scope destroyed the first File, whose ScopedFd closed the descriptor and released
  // the lock.
  auto again = fs_.Open(path, OpenMode::kHoldExclusive);
  ASSERT_TRUE(again);
  EXPECT_EQ(ReadAll(*again), "abc");  // never truncated
}

TEST_F(PosixFileSystemTest, OnlyRegularFilesOpen) {
  // A pipe would block a reader, a device would be read for ever.
  ASSERT_EQ(mkfifo(scratch_.Native("pipe").c_str(), 0600), 0);
  // stat follows the link to a character device that is not read-only, so only the S_ISREG check
  // after open refuses it.
  fs::create_symlink("/dev/zero", scratch_.Native("zero"));
  for (const char* name : {"pipe", "zero"})
    for (OpenMode mode : {OpenMode::kReadShared, OpenMode::kReadWriteAlways,
                          OpenMode::kHoldExclusive}) {
      Status status = Status::kOk;
      // O_NONBLOCK keeps the open of the pipe from waiting for a writer; the fstat right after
      // open then turns both names away.
      EXPECT_EQ(fs_.Open(scratch_.Path(name), mode, &status), nullptr) << name;
      EXPECT_EQ(status, Status::kAccessDenied) << name;
    }
}

TEST_F(PosixFileSystemTest, ExclusiveOpenExcludesEveryOtherOpen) {
  scratch_.Write("locked", "data");
  const std::string path = scratch_.Path("locked");
  {
    // Every other mode meets the LOCK_EX; kCreateAlways fails at flock before TruncateIfNotEmpty
    // runs.
    auto exclusive = fs_.Open(path, OpenMode::kReadWriteExclusive);
    ASSERT_TRUE(exclusive);
    for (OpenMode mode : {OpenMode::kReadShared, OpenMode::kCreateAlways,
                          OpenMode::kReadWriteExclusive}) {
      Status status = Status::kOk;
      EXPECT_EQ(fs_.Open(path, mode, &status), nullptr);
      EXPECT_EQ(status, Status::kInUse);
    }
  }
  EXPECT_EQ(scratch_.Read("locked"), "data");  // CreateAlways did not truncate it
  // Shared opens take LOCK_SH, and any number of these can coexist.
  auto shared = fs_.Open(path, OpenMode::kReadShared);
  ASSERT_TRUE(shared);
  // The temporary File is closed at the end of this statement, but `shared` keeps its lock.
  EXPECT_TRUE(fs_.Open(path, OpenMode::kReadShared));
  // The shared lock still held by `shared` makes LOCK_EX fail.
  EXPECT_FALSE(fs_.Open(path, OpenMode::kReadWriteExclusive));
}

TEST_F(PosixFileSystemTest, FileSeeksTellsAndTruncates) {
  auto file = fs_.Open(scratch_.Path("f"), OpenMode::kCreateAlways);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("0123456789", 10));
  EXPECT_EQ(file->Tell(), 10);
  // Origin 2 is SEEK_END: 10 - 4 = 6; then origin 1 (SEEK_CUR) gives 6 - 2 = 4.
  EXPECT_TRUE(file->Seek(-4, 2));
  EXPECT_EQ(file->Tell(), 6);
  EXPECT_TRUE(file->Seek(-2, 1));
  EXPECT_EQ(file->Tell(), 4);
  // Truncate cuts the file at the current position, 4, leaving "0123".
  EXPECT_TRUE(file->Truncate());
  EXPECT_EQ(file->Size(), 4);
  // A negative absolute offset fails in lseek; origin 3 is rejected by the range check before
  // lseek is called.
  EXPECT_FALSE(file->Seek(-1, 0));
  EXPECT_FALSE(file->Seek(0, 3));
  EXPECT_EQ(ReadAll(*file), "0123");
  char byte;
  // ReadAll left the position at the end, so one more read returns 0 bytes.
  EXPECT_EQ(file->Read(&byte, 1), 0);  // at the end
}

TEST_F(PosixFileSystemTest, TimesRoundTripExactly) {
  auto file = fs_.Open(scratch_.Path("t"), OpenMode::kCreateAlways);
  ASSERT_TRUE(file);
  struct Case {
    uint64_t access, write;
  };
  // Each pair goes through ToTimespec and back through ToFileTime, and must compare equal, so no
  // 100 ns step may be lost, including for times before the epoch.
  const Case cases[] = {
      {132223104000000000u, 132223104020000000u},  // 2020-01-01, even seconds
      {132223104001234567u, 132223104007654321u},  // down to 100 ns
      {116444736000000000u, 116444736000000001u},  // 1970-01-01 and 100 ns after
      {116444735990000000u, 100000000000000000u},  // before 1970
  };
  for (const Case& c : cases) {
    const FileTime creation{1}, access{c.access}, write{c.write};
    // The creation time is ignored by SetTimes, so no GetTimes check can depend on it.
    ASSERT_TRUE(file->SetTimes(&creation, &access, &write));  // creation ignored
    FileTime got_access, got_write;
    ASSERT_TRUE(file->GetTimes(nullptr, &got_access, &got_write));
    EXPECT_EQ(got_access, access);
    EXPECT_EQ(got_write, write);
  }
  // A null pointer leaves that time alone.
  const FileTime write{132223104020000000u};
  // A null pointer becomes UTIME_OMIT, so the access time from the last case stays.
  ASSERT_TRUE(file->SetTimes(nullptr, nullptr, &write));
  FileTime got_access, got_write, got_creation;
  ASSERT_TRUE(file->GetTimes(&got_creation, &got_access, &got_write));
  EXPECT_EQ(got_access, FileTime{cases[3].access});
  EXPECT_EQ(got_write, write);
  // Creation is the birth time, or the last-write time where none is recorded; neither can equal
  // the ignored value 1.
  EXPECT_NE(got_creation, FileTime{1});
}

TEST_F(PosixFileSystemTest, StampFollowsWritesAndReplacement) {
  scratch_.Write("s", "one");
  const std::string path = scratch_.Path("s");
  // A stamp holds size, mtime and ctime in nanoseconds, and the inode as file_id.
  std::optional<FileStamp> first = fs_.Stamp(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 3u);
  {
    auto file = fs_.Open(path, OpenMode::kReadWriteAlways);
    ASSERT_TRUE(file);
    file->Seek(0, 2);
    ASSERT_TRUE(file->Write("!", 1));
    // The open file's fstat and the path's stat see the same inode at the same moment, so both
    // stamps match.
    EXPECT_EQ(file->Stamp(), fs_.Stamp(path));
  }
  std::optional<FileStamp> second = fs_.Stamp(path);
  ASSERT_TRUE(second);
  // The appended byte moves the size from 3 to 4, so the stamps differ while the inode stays.
  EXPECT_NE(*second, *first);
  EXPECT_EQ(second->file_id, first->file_id);

  // A file renamed over it is another file.
  scratch_.Write("other", "one!");
  // "other" existed beside "s" with an inode of its own, which the rename carries over to the name
  // "s".
  fs::rename(scratch_.Native("other"), scratch_.Native("s"));
  std::optional<FileStamp> third = fs_.Stamp(path);
  ASSERT_TRUE(third);
  EXPECT_NE(third->file_id, second->file_id);
}

TEST_F(PosixFileSystemTest, CopyKeepsContentsModeAndWriteTime) {
  scratch_.Write("src", "payload");
  // Access time 1000 and last-write time 1600000000 s plus 500 ns; Copy must carry the write time
  // to the nanosecond.
  const timespec times[2] = {{1000, 0}, {1600000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, scratch_.Native("src").c_str(), times, 0), 0);
  ASSERT_EQ(chmod(scratch_.Native("src").c_str(), 0640), 0);

  // After the contents, futimens sets only the write time (access is UTIME_OMIT) and fchmod copies
  // 0640; both act on the open target, so a read-only mode does not block the writing before them.
  ASSERT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("dst"), true), Status::kOk);
  EXPECT_EQ(scratch_.Read("dst"), "payload");
  EXPECT_EQ(Mode("dst"), 0640u);
  struct stat st;
  ASSERT_EQ(stat(scratch_.Native("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);

  // A read-only source gives a read-only copy, as the attribute is copied.
  ASSERT_EQ(fs_.SetAttributes(scratch_.Path("src"), kAttrReadOnly), Status::kOk);
  // The source is opened read-only, so its own missing write bit does not stop the copy.
  ASSERT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("dst2"), false), Status::kOk);
  EXPECT_EQ(fs_.Attributes(scratch_.Path("dst2")), kAttrReadOnly);
}

TEST_F(PosixFileSystemTest, CopyOntoAnExistingTarget) {
  scratch_.Write("src", "new");
  scratch_.Write("dst", "old and longer");
  // fail_if_exists is checked against the existing target before anything is opened for writing.
  EXPECT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("dst"), true), Status::kAlreadyExists);
  EXPECT_EQ(scratch_.Read("dst"), "old and longer");
  // Without fail_if_exists the target opens with O_TRUNC, so the 3-byte "new" replaces all 14
  // bytes.
  ASSERT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("dst"), false), Status::kOk);
  EXPECT_EQ(scratch_.Read("dst"), "new");

  // A file onto itself and a read-only target are refused, untouched.
  EXPECT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("src"), false), Status::kAccessDenied);
  // Source and target share device and inode, a case refused before the O_TRUNC open that would
  // empty the file.
  EXPECT_EQ(scratch_.Read("src"), "new");
  scratch_.Write("ro", "locked");
  ASSERT_EQ(fs_.SetAttributes(scratch_.Path("ro"), kAttrReadOnly), Status::kOk);
  // A read-only target is refused before it is opened.
  EXPECT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("ro"), false), Status::kAccessDenied);
  EXPECT_EQ(scratch_.Read("ro"), "locked");
  // Folders are neither sources nor targets.
  fs::create_directory(scratch_.Native("dir"));
  // The folder target is refused by the S_ISDIR check on the existing target.
  EXPECT_EQ(fs_.Copy(scratch_.Path("src"), scratch_.Path("dir"), false), Status::kAccessDenied);
  // Opening a folder read-only succeeds on Linux; the fstat of the opened source then refuses it.
  EXPECT_EQ(fs_.Copy(scratch_.Path("dir"), scratch_.Path("x"), false), Status::kAccessDenied);
}

TEST_F(PosixFileSystemTest, RenameKeepsEverythingAndNeverReplaces) {
  scratch_.Write("a", "old");
  const timespec times[2] = {{1000, 0}, {1600000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, scratch_.Native("a").c_str(), times, 0), 0);
  ASSERT_EQ(fs_.SetAttributes(scratch_.Path("a"), kAttrReadOnly), Status::kOk);
  struct stat before;
  ASSERT_EQ(stat(scratch_.Native("a").c_str(), &before), 0);

  // A read-only file is renamed with its contents, mode, times and identity.
  ASSERT_EQ(fs_.Rename(scratch_.Path("a"), scratch_.Path("b")), Status::kOk);
  // Rename checks no write bit, so a read-only file moves, and rename(2) keeps its inode, mode and
  // times.
  EXPECT_FALSE(fs::exists(scratch_.Native("a")));
  EXPECT_EQ(scratch_.Read("b"), "old");
  struct stat after;
  ASSERT_EQ(stat(scratch_.Native("b").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(after.st_mtim.tv_nsec, 500);

  // Whatever is there under the new name stays.
  scratch_.Write("c", "other");
  // StatFound finds the target, so renameat2 is never called.
  EXPECT_EQ(fs_.Rename(scratch_.Path("c"), scratch_.Path("b")), Status::kAlreadyExists);
  EXPECT_EQ(scratch_.Read("b"), "old");
  EXPECT_EQ(scratch_.Read("c"), "other");
  // The missing source fails at StatFound with ENOENT.
  EXPECT_EQ(fs_.Rename(scratch_.Path("gone"), scratch_.Path("d")), Status::kNotFound);
  // A folder moves with what is in it, found afterwards in any letter case
  // under its new name and no longer under the old one; a folder or file in
  // the way stays.
  scratch_.Write("dir/Inner.txt", "inner");
  // This lookup misses exactly and is resolved without regard to case, so CaseIndex now keeps the
  // names it found for "dir".
  ASSERT_TRUE(fs_.Attributes(scratch_.Path("DIR/INNER.TXT")));  // the names kept for "dir"
  // After the move, Rename tells CaseIndex the old name is removed and the new one created.
  ASSERT_EQ(fs_.Rename(scratch_.Path("dir"), scratch_.Path("dir2")), Status::kOk);
  EXPECT_EQ(scratch_.Read("dir2/Inner.txt"), "inner");
  EXPECT_TRUE(fs_.Attributes(scratch_.Path("DIR2/inner.TXT")));
  // The old folder name is gone, so the kept names no longer resolve it.
  EXPECT_FALSE(fs_.Attributes(scratch_.Path("DIR/INNER.TXT")));
  fs::create_directory(scratch_.Native("dir3"));
  // A folder in the way counts as existing, empty or not, and stays untouched.
  EXPECT_EQ(fs_.Rename(scratch_.Path("dir2"), scratch_.Path("dir3")), Status::kAlreadyExists);
  EXPECT_EQ(fs_.Rename(scratch_.Path("dir2"), scratch_.Path("b")), Status::kAlreadyExists);
  EXPECT_EQ(scratch_.Read("dir2/Inner.txt"), "inner");
  EXPECT_TRUE(fs::is_empty(scratch_.Native("dir3")));
}

TEST_F(PosixFileSystemTest, ProbeFileFindsFilesOnly) {
  scratch_.Write("file", "");
  fs::create_directory(scratch_.Native("dir"));
  // An empty regular file counts; only the file type matters.
  EXPECT_TRUE(fs_.ProbeFile(scratch_.Path("file")));
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("dir")));
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("missing")));
}

TEST_F(PosixFileSystemTest, ListDirectoryGivesExactCodePage932NamesAndAttributes) {
  scratch_.Write("list/plain.txt", "");
  scratch_.Write("list/\xe8\xa1\xa8.txt", "");  // 表.txt
  scratch_.Write("list/\xef\xbc\xbc", "");      // ＼ (U+FF3C) has a code of its own
  scratch_.Write("list/\xf0\x9f\x98\x80", "");   // no code in code page 932
  scratch_.Write("list/x\xff", "");                // not UTF-8
  // U+00A5 and U+301C: iconv gives them the codes of '\' and U+FF5E.
  scratch_.Write("list/..\xc2\xa5x", "");
  scratch_.Write("list/\xe3\x80\x9c", "");
  fs::create_directory(scratch_.Native("list/sub"));
  scratch_.Write("list/ro", "");
  chmod(scratch_.Native("list/ro").c_str(), 0444);

  struct Seen {
    uint32_t attributes;
    bool exact;
    bool operator==(const Seen&) const = default;
  };
  std::map<std::string, Seen> seen;
  // Names are keys in a map, so the order readdir returns them in does not matter.
  ASSERT_TRUE(fs_.ListDirectory(scratch_.Path("list"), [&](const DirEntry& entry) {
    seen[entry.name] = {entry.attributes, entry.exact_name};
  }));
  const std::map<std::string, Seen> expected = {
      {"plain.txt", {kAttrNormal, true}},
      {"\x95\x5c.txt", {kAttrNormal, true}},
      {"\x81\x5f", {kAttrNormal, true}},
      {"sub", {kAttrDirectory, true}},
      {"ro", {kAttrReadOnly, true}},
      {"??", {kAttrNormal, false}},
      {"x?", {kAttrNormal, false}},
      {"..?x", {kAttrNormal, false}},
      {"?", {kAttrNormal, false}},
  };
  EXPECT_EQ(seen, expected);
  // opendir fails, and StatFound finds no match in any case either.
  EXPECT_FALSE(fs_.ListDirectory(scratch_.Path("missing"), [](const DirEntry&) {}));
}

TEST_F(PosixFileSystemTest, SymbolicLinksAreReparsePointsSeenByThemselves) {
  fs::create_directory(scratch_.Native("outside"));
  scratch_.Write("outside/target.txt", "");
  chmod(scratch_.Native("outside/target.txt").c_str(), 0444);
  fs::create_directory(scratch_.Native("links"));
  // Links hold absolute native targets, so they resolve from any working folder.
  fs::create_directory_symlink(scratch_.Native("outside"), scratch_.Native("links/to-folder"));
  fs::create_symlink(scratch_.Native("outside/target.txt"), scratch_.Native("links/to-file"));
  fs::create_symlink(scratch_.Native("nowhere"), scratch_.Native("links/dangling"));

  // The read-only bit of the linked file does not show on the link: a link's attributes come only
  // from its type and whether its target is a folder.
  const std::map<std::string, uint32_t> expected = {
      {"to-folder", kAttrDirectory | kAttrReparsePoint},
      {"to-file", kAttrReparsePoint},
      {"dangling", kAttrReparsePoint},
  };
  std::map<std::string, uint32_t> listed;
  ASSERT_TRUE(fs_.ListDirectory(scratch_.Path("links"), [&](const DirEntry& entry) {
    listed[entry.name] = entry.attributes;
  }));
  EXPECT_EQ(listed, expected);
  // Attributes looks with lstat first, so each link is judged itself, as the listing judged it
  // with AT_SYMLINK_NOFOLLOW.
  for (const auto& [name, attributes] : expected)
    EXPECT_EQ(fs_.Attributes(scratch_.Path("links\\" + name)), attributes) << name;
  // A path through the link still reaches what lies behind it.
  EXPECT_EQ(fs_.Attributes(scratch_.Path("links\\to-folder\\target.txt")), kAttrReadOnly);
}

TEST_F(PosixFileSystemTest, ListDirectoryLetsTheVisitorDelete) {
  // Fifty files make a folder large enough that deleting during a readdir walk would matter.
  for (int i = 0; i < 50; ++i) scratch_.Write("many/f" + std::to_string(i), "");
  int visited = 0;
  // Entries are gathered and the folder closed before the first visit, so each unlink here runs
  // after the walk ended.
  ASSERT_TRUE(fs_.ListDirectory(scratch_.Path("many"), [&](const DirEntry& entry) {
    ++visited;
    EXPECT_EQ(fs_.Unlink(scratch_.Path("many\\" + entry.name)), Status::kOk);
  }));
  EXPECT_EQ(visited, 50);
  EXPECT_TRUE(fs::is_empty(scratch_.Native("many")));
}

TEST_F(PosixFileSystemTest, NamesAreFoundWithoutRegardToLetterCaseAsWineFindsThem) {
  scratch_.Write("Host/AB/CD-01/ab-cd-01.orv", "orv");
  scratch_.Write("Host/AB/CD-01/Data.TXT", "data");
  fs::create_directories(scratch_.Native("Host/AB/CD-01/Empty"));
  // Each operation, with a path whose case differs at the file, at a
  // folder, or at both.
  const std::string orv = scratch_.Path("host/ab/cd-01/AB-CD-01.ORV");
  // Exact stat fails, and CaseIndex resolves the path part by part to its on-disk spelling.
  EXPECT_TRUE(fs_.ProbeFile(orv));
  EXPECT_EQ(fs_.Attributes(orv), kAttrNormal);
  EXPECT_TRUE(fs_.Stamp(orv).has_value());
  std::unique_ptr<File> read = fs_.Open(scratch_.Path("HOST/AB/cd-01/data.txt"), OpenMode::kReadShared);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ReadAll(*read), "data");
  read.reset();
  int listed = 0;
  // The listed folder is named in a case that differs at two parts; it holds the .orv file,
  // Data.TXT and Empty, three entries.
  EXPECT_TRUE(fs_.ListDirectory(scratch_.Path("host/Ab/cD-01"), [&](const DirEntry&) { ++listed; }));
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(fs_.SetAttributes(scratch_.Path("Host/AB/CD-01/DATA.txt"), kAttrReadOnly), Status::kOk);
  // Checking the mode under the on-disk spelling shows chmod reached the existing file, not a new
  // one.
  EXPECT_EQ(Mode("Host/AB/CD-01/Data.TXT") & S_IWUSR, 0u);
  EXPECT_EQ(fs_.SetAttributes(scratch_.Path("Host/AB/CD-01/DATA.txt"), kAttrNormal), Status::kOk);
  EXPECT_EQ(fs_.Unlink(scratch_.Path("host/ab/CD-01/data.txt")), Status::kOk);
  EXPECT_FALSE(fs::exists(scratch_.Native("Host/AB/CD-01/Data.TXT")));
  // Backslashes and a trailing separator are accepted, and each part is matched without regard to
  // case.
  EXPECT_EQ(fs_.RemoveEmptyDirectory(scratch_.Path("HOST\\ab\\cd-01\\EMPTY\\")), Status::kOk);
  EXPECT_FALSE(fs::exists(scratch_.Native("Host/AB/CD-01/Empty")));

  // A new entry keeps its own case, in the folder as it is spelt; creating
  // it again in another case finds it.
  EXPECT_NE(fs_.Open(scratch_.Path("host/ab/cd-01/New.txt"), OpenMode::kCreateAlways), nullptr);
  // The folders resolve to their on-disk spelling, while the new last part keeps its own case;
  // Open then registers it with CaseIndex.Created.
  EXPECT_TRUE(fs::exists(scratch_.Native("Host/AB/CD-01/New.txt")));
  // The case-blind lookup finds New.txt, so MakeDirectory answers before mkdir.
  EXPECT_EQ(fs_.MakeDirectory(scratch_.Path("host/ab/CD-01/new.TXT")), Status::kAlreadyExists);
  EXPECT_EQ(fs_.Rename(scratch_.Path("Host/AB/CD-01/ab-cd-01.orv"),
                       scratch_.Path("Host/AB/CD-01/NEW.txt")),
            Status::kAlreadyExists);

  // Near misses: another name is no match.
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("Host/AB/CD-01/ab-cd-01.orv.bak")));
  // A differing folder name does not match, even when the file name inside it exists elsewhere.
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("Host/AB/CD-02/ab-cd-01.orv")));
  // "0l" against "01" differs by more than letter case, so the name does not resolve.
  EXPECT_EQ(fs_.Unlink(scratch_.Path("Host/AB/CD-01/ab-cd-0l.orv")), Status::kNotFound);
}

TEST_F(PosixFileSystemTest, AFolderKeepsTrackOfNamesMadeAndRemovedWhileItIsKnown) {
  // The folder's names are kept after the first search; what this backend
  // makes and removes there afterwards is found (or no longer found) all
  // the same.
  fs::create_directories(scratch_.Native("d"));
  // The miss makes CaseIndex list "d" and keep its names.
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("d/A.txt")));  // the folder is listed
  for (const char* name : {"a.txt", "b.txt"})
    ASSERT_NE(fs_.Open(scratch_.Path(std::string("d/") + name), OpenMode::kCreateAlways), nullptr);
  // The names made by Open were added to the kept names through Created, so they are found without
  // a new listing.
  EXPECT_TRUE(fs_.ProbeFile(scratch_.Path("d/A.TXT")));
  EXPECT_TRUE(fs_.ProbeFile(scratch_.Path("d/B.TXT")));
  // Unlink reports the removal through Removed, so the lower-case name is no longer found.
  EXPECT_EQ(fs_.Unlink(scratch_.Path("d/A.TXT")), Status::kOk);
  EXPECT_FALSE(fs_.ProbeFile(scratch_.Path("d/a.TXT")));
  // Made by someone else: the folder changed, and is listed again. (Its
  // modification time is set apart, as a later clock tick would.)
  const auto someone_else_writes = [&](const std::string& rel, const char* text, int second) {
    scratch_.Write(rel, text);
    // Only the folder's modification time is changed, moved to a different second for each call.
    const timespec times[2] = {{0, UTIME_OMIT}, {second, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, scratch_.Native("d").c_str(), times, 0), 0);
  };
  someone_else_writes("d/C.txt", "", 1);
  EXPECT_TRUE(fs_.ProbeFile(scratch_.Path("d/c.txt")));
  // Two names that differ only in case: the first in byte order is found,
  // and after it goes, the other.
  someone_else_writes("d/x.txt", "lower", 2);
  // Both names now exist and neither is spelt X.TXT exactly; in byte order 'X' (0x58) comes before
  // 'x' (0x78), so X.txt wins.
  someone_else_writes("d/X.txt", "upper", 3);
  std::unique_ptr<File> file = fs_.Open(scratch_.Path("d/X.TXT"), OpenMode::kReadShared);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(*file), "upper");
  file.reset();
  // Once X.txt is deleted, the only case-blind match left is x.txt.
  EXPECT_EQ(fs_.Unlink(scratch_.Path("d/X.txt")), Status::kOk);
  file = fs_.Open(scratch_.Path("d/X.TXT"), OpenMode::kReadShared);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(*file), "lower");
}

}  // namespace
}  // namespace platform::posix
