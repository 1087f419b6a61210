// The Win32 file system against the real API: opening modes and sharing,
// reading and writing, attributes, folders, copies, the existence probe,
// stamps, times and listings, with Shift-JIS names whose second byte is a
// backslash.
#include "platform/win32/file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/texts.h"

namespace {

using platform::DirEntry;
using platform::File;
using platform::FileStamp;
using platform::FileTime;
using platform::OpenMode;
using platform::Status;
using platform::win32::Win32FileSystem;
using wintest::ScratchDir;
namespace texts = wintest::texts;

class Win32FileSystemTest : public ::testing::Test {
 protected:
  std::string ReadAll(File& file) {
    std::string bytes(64, '\0');
    int64_t n = file.Read(bytes.data(), bytes.size());
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
  }
  std::map<std::string, uint32_t> List(std::string_view folder, bool* ok = nullptr) {
    std::map<std::string, uint32_t> entries;
    bool listed = fs_.ListDirectory(
        folder, [&](const DirEntry& entry) { entries[entry.name] = entry.attributes; });
    if (ok) *ok = listed;
    return entries;
  }

  Win32FileSystem fs_;
  ScratchDir dir_;
};

TEST_F(Win32FileSystemTest, OpenModesCreateTruncateOrKeep) {
  Status status = Status::kFailed;
  EXPECT_EQ(fs_.Open(dir_.Path("missing"), OpenMode::kReadShared, &status), nullptr);
  EXPECT_EQ(status, Status::kNotFound);
  EXPECT_EQ(fs_.Open(dir_.Path("no\\such\\folder"), OpenMode::kCreateAlways, &status), nullptr);
  EXPECT_EQ(status, Status::kNotFound);

  dir_.Write("kept", "contents");
  {
    auto file = fs_.Open(dir_.Path("kept"), OpenMode::kReadWriteAlways, &status);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(status, Status::kOk);
    EXPECT_EQ(ReadAll(*file), "contents");
  }
  ASSERT_NE(fs_.Open(dir_.Path("made"), OpenMode::kReadWriteAlways), nullptr);
  EXPECT_EQ(dir_.Read("made"), "");

  dir_.Write("cut", "old contents");
  ASSERT_NE(fs_.Open(dir_.Path("cut"), OpenMode::kCreateAlways), nullptr);
  EXPECT_EQ(dir_.Read("cut"), "");
}

TEST_F(Win32FileSystemTest, ExclusiveOpenShutsOutEveryOtherOpen) {
  dir_.Write("locked", "x");
  auto shared = fs_.Open(dir_.Path("locked"), OpenMode::kReadShared);
  ASSERT_NE(shared, nullptr);
  Status status = Status::kOk;
  EXPECT_EQ(fs_.Open(dir_.Path("locked"), OpenMode::kReadWriteExclusive, &status), nullptr);
  // A file in use is no refusal that clearing its attributes could lift.
  EXPECT_EQ(status, Status::kInUse);
  shared.reset();

  auto exclusive = fs_.Open(dir_.Path("locked"), OpenMode::kReadWriteExclusive);
  ASSERT_NE(exclusive, nullptr);
  EXPECT_EQ(fs_.Open(dir_.Path("locked"), OpenMode::kReadShared, &status), nullptr);
  EXPECT_EQ(status, Status::kInUse);
  // A locked file still has a stamp: asking for one needs no access.
  EXPECT_TRUE(fs_.Stamp(dir_.Path("locked")).has_value());
  // And it cannot be deleted while open.
  EXPECT_EQ(fs_.Unlink(dir_.Path("locked")), Status::kInUse);
}

TEST_F(Win32FileSystemTest, ReadWriteSeekAndTruncate) {
  auto file = fs_.Open(dir_.Path("data"), OpenMode::kCreateAlways);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Write("0123456789", 10));
  EXPECT_EQ(file->Tell(), 10);
  EXPECT_EQ(file->Size(), 10);
  ASSERT_TRUE(file->Seek(-4, 2));
  EXPECT_EQ(ReadAll(*file), "6789");
  EXPECT_EQ(file->Read(nullptr, 0), 0);
  ASSERT_TRUE(file->Seek(2, 0));
  ASSERT_TRUE(file->Seek(1, 1));
  EXPECT_EQ(file->Tell(), 3);
  ASSERT_TRUE(file->Truncate());
  EXPECT_EQ(file->Size(), 3);
  EXPECT_FALSE(file->Seek(-1, 0));
  EXPECT_FALSE(file->Seek(0, 3));
  // Past the end the next write fills the gap with zeros.
  ASSERT_TRUE(file->Seek(5, 0));
  ASSERT_TRUE(file->Write("x", 1));
  file.reset();
  EXPECT_EQ(dir_.Read("data"), std::string("012\0\0x", 6));
}

TEST_F(Win32FileSystemTest, ReadOnlyOpenRefusesWrites) {
  dir_.Write("source", "abc");
  auto file = fs_.Open(dir_.Path("source"), OpenMode::kReadShared);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Write("z", 1));
  EXPECT_FALSE(file->Truncate());
  file.reset();
  EXPECT_EQ(dir_.Read("source"), "abc");
}

TEST_F(Win32FileSystemTest, TimesAreSetAndReadBackLeavingNullOnesAlone) {
  auto file = fs_.Open(dir_.Path("timed"), OpenMode::kCreateAlways);
  ASSERT_NE(file, nullptr);
  // 2004-01-02 03:04:05 UTC and a day later, in 100-ns ticks since 1601.
  const FileTime creation{127175342450000000ull};
  const FileTime write{creation.ticks + 864000000000ull};
  ASSERT_TRUE(file->SetTimes(&creation, nullptr, &write));
  FileTime got_creation, got_write;
  ASSERT_TRUE(file->GetTimes(&got_creation, nullptr, &got_write));
  EXPECT_EQ(got_write, write);
  // Known Wine difference: a Linux file keeps the creation time it was born
  // with and Wine drops a new one, where Windows sets it. So the creation
  // time is not compared.

  const FileTime later{write.ticks + 10000000ull};
  ASSERT_TRUE(file->SetTimes(nullptr, nullptr, &later));
  ASSERT_TRUE(file->GetTimes(nullptr, nullptr, &got_write));
  EXPECT_EQ(got_write, later);
  // The stamp carries the same time.
  std::optional<FileStamp> stamp = file->Stamp();
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->write_time, later.ticks);
}

TEST_F(Win32FileSystemTest, StampsTellChangedAndReplacedFilesApart) {
  dir_.Write("stamped", "one");
  std::optional<FileStamp> before = fs_.Stamp(dir_.Path("stamped"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size, 3u);
  EXPECT_EQ(fs_.Stamp(dir_.Path("stamped")), before) << "unchanged file, same stamp";

  {
    auto file = fs_.Open(dir_.Path("stamped"), OpenMode::kReadWriteAlways);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Seek(0, 2));
    ASSERT_TRUE(file->Write("+", 1));
    std::optional<FileStamp> own = file->Stamp();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size, 4u);
  }
  EXPECT_NE(fs_.Stamp(dir_.Path("stamped")), before);

  // A new file of the same size put in its place is another file. (It is
  // made before the old one goes: a file system may give a deleted file's
  // number to the next file it makes.)
  std::optional<FileStamp> replaced_before = fs_.Stamp(dir_.Path("stamped"));
  dir_.Write("other", "four");
  ASSERT_EQ(fs_.Unlink(dir_.Path("stamped")), Status::kOk);
  ASSERT_TRUE(MoveFileA(dir_.Path("other").c_str(), dir_.Path("stamped").c_str()));
  std::optional<FileStamp> replaced = fs_.Stamp(dir_.Path("stamped"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->size, replaced_before->size);
  EXPECT_NE(replaced, replaced_before);

  EXPECT_FALSE(fs_.Stamp(dir_.Path("missing")).has_value());
  EXPECT_TRUE(fs_.Stamp(dir_.Path()).has_value()) << "a folder has a stamp too";
}

TEST_F(Win32FileSystemTest, AttributesOfFilesAndFolders) {
  dir_.Write("plain", "");
  EXPECT_EQ(fs_.Attributes(dir_.Path("missing")), std::nullopt);
  ASSERT_TRUE(fs_.Attributes(dir_.Path()));
  EXPECT_TRUE(*fs_.Attributes(dir_.Path()) & platform::kAttrDirectory);

  // Wine reports every file as FILE_ATTRIBUTE_ARCHIVE besides its other
  // bits, where Windows reports FILE_ATTRIBUTE_NORMAL alone for a file whose
  // attributes were set to it; only the bits that mean something here are
  // compared.
  constexpr uint32_t kMeaningful =
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrDirectory;
  EXPECT_EQ(fs_.SetAttributes(dir_.Path("plain"), platform::kAttrReadOnly | platform::kAttrHidden),
            Status::kOk);
  ASSERT_TRUE(fs_.Attributes(dir_.Path("plain")));
  EXPECT_EQ(*fs_.Attributes(dir_.Path("plain")) & kMeaningful,
            platform::kAttrReadOnly | platform::kAttrHidden);
  EXPECT_EQ(fs_.SetAttributes(dir_.Path("plain"), platform::kAttrNormal), Status::kOk);
  EXPECT_EQ(*fs_.Attributes(dir_.Path("plain")) & kMeaningful, 0u);
  EXPECT_EQ(fs_.SetAttributes(dir_.Path("missing"), platform::kAttrNormal), Status::kNotFound);
}

TEST_F(Win32FileSystemTest, FoldersAreMadeAndRemovedOneAtATime) {
  EXPECT_EQ(fs_.MakeDirectory(dir_.Path("a")), Status::kOk);
  EXPECT_EQ(fs_.MakeDirectory(dir_.Path("a")), Status::kAlreadyExists);
  EXPECT_EQ(fs_.MakeDirectory(dir_.Path("x\\y")), Status::kNotFound);
  dir_.Write("a\\inside", "");
  EXPECT_EQ(fs_.RemoveEmptyDirectory(dir_.Path("a")), Status::kFailed) << "not empty";
  EXPECT_EQ(fs_.Unlink(dir_.Path("a\\inside")), Status::kOk);
  EXPECT_EQ(fs_.RemoveEmptyDirectory(dir_.Path("a")), Status::kOk);
  EXPECT_EQ(fs_.RemoveEmptyDirectory(dir_.Path("a")), Status::kNotFound);
}

TEST_F(Win32FileSystemTest, UnlinkRefusesReadOnlyFiles) {
  dir_.Write("ro", "");
  ASSERT_EQ(fs_.SetAttributes(dir_.Path("ro"), platform::kAttrReadOnly), Status::kOk);
  EXPECT_EQ(fs_.Unlink(dir_.Path("ro")), Status::kAccessDenied);
  EXPECT_EQ(dir_.Read("ro"), "");
  EXPECT_EQ(fs_.Unlink(dir_.Path("missing")), Status::kNotFound);
}

TEST_F(Win32FileSystemTest, CopyReplacesOnlyWhenAllowedAndKeepsAttributes) {
  dir_.Write("source", "new");
  dir_.Write("target", "old, longer");
  EXPECT_EQ(fs_.Copy(dir_.Path("source"), dir_.Path("target"), true), Status::kAlreadyExists);
  EXPECT_EQ(dir_.Read("target"), "old, longer");
  EXPECT_EQ(fs_.Copy(dir_.Path("source"), dir_.Path("target"), false), Status::kOk);
  EXPECT_EQ(dir_.Read("target"), "new");
  EXPECT_EQ(dir_.Read("source"), "new");

  ASSERT_EQ(fs_.SetAttributes(dir_.Path("source"), platform::kAttrReadOnly), Status::kOk);
  EXPECT_EQ(fs_.Copy(dir_.Path("source"), dir_.Path("copy"), true), Status::kOk);
  EXPECT_TRUE(*fs_.Attributes(dir_.Path("copy")) & platform::kAttrReadOnly);
  EXPECT_EQ(fs_.Copy(dir_.Path("missing"), dir_.Path("other"), false), Status::kNotFound);

  // A read-only target is not overwritten. Known Wine difference: Wine run
  // by root opens read-only files for writing, as Linux lets root, and so
  // replaces them.
  if (!wintest::ReadOnlyFilesRefuseWrites())
    GTEST_SKIP() << "read-only files accept writes here (Wine run by root)";
  EXPECT_EQ(fs_.Copy(dir_.Path("target"), dir_.Path("copy"), false), Status::kAccessDenied);
  EXPECT_EQ(dir_.Read("copy"), "new");
}

TEST_F(Win32FileSystemTest, ProbeFindsFilesButNotFolders) {
  dir_.Write("present", "");
  EXPECT_TRUE(fs_.ProbeFile(dir_.Path("present")));
  EXPECT_FALSE(fs_.ProbeFile(dir_.Path("absent")));
  EXPECT_FALSE(fs_.ProbeFile(dir_.Path("absent\\present")));
  EXPECT_FALSE(fs_.ProbeFile(dir_.Path()));
}

TEST_F(Win32FileSystemTest, ListingGivesNamesAndAttributesWithoutDots) {
  dir_.Write("file.txt", "");
  ASSERT_EQ(fs_.MakeDirectory(dir_.Path("sub")), Status::kOk);
  ASSERT_EQ(fs_.SetAttributes(dir_.Path("file.txt"), platform::kAttrReadOnly), Status::kOk);
  std::map<std::string, uint32_t> expected{{"file.txt", platform::kAttrReadOnly},
                                           {"sub", platform::kAttrDirectory}};
  auto masked = [](std::map<std::string, uint32_t> entries) {
    for (auto& entry : entries) entry.second &= platform::kAttrReadOnly | platform::kAttrDirectory;
    return entries;
  };
  bool ok = false;
  EXPECT_EQ(masked(List(dir_.Path(), &ok)), expected) << "with a trailing backslash";
  EXPECT_TRUE(ok);
  std::string without_slash = dir_.Path();
  without_slash.pop_back();
  EXPECT_EQ(masked(List(without_slash)), expected);

  EXPECT_TRUE(List(dir_.Path("sub"), &ok).empty());
  EXPECT_TRUE(ok) << "an empty folder can be read";
  List(dir_.Path("missing"), &ok);
  EXPECT_FALSE(ok);
}

TEST_F(Win32FileSystemTest, ListingGivesOnlyExactNamesWhateverTheBestFit) {
  // Created by their UTF-16 names, as another program or an unpacked archive
  // makes them. The ANSI listing's best fit would give U+00A5 as '\\',
  // U+2215 as '/' or '?', U+00A6 as '|'.
  const struct {
    const wchar_t* name;
    bool exact;
    std::string listed;
  } cases[] = {
      {L"..\u00a5..\u00a5outside", false, "..?..?outside"},
      {L"x\u2215y", false, "x?y"},
      {L"a\u00a6b", false, "a?b"},
      {L"\uff3c", true, "\x81\x5f"},          // FULLWIDTH REVERSE SOLIDUS: its own code
      {L"\u8868", true, texts::kHyou},         // 表, second byte 0x5C
      {L"plain", true, "plain"},
  };
  for (const auto& c : cases)
    ASSERT_TRUE(CreateDirectoryW(dir_.WidePath(c.name).c_str(), nullptr));
  std::map<std::string, bool> listed;
  ASSERT_TRUE(fs_.ListDirectory(dir_.Path(), [&](const DirEntry& entry) {
    listed[entry.name] = entry.exact_name;
  }));
  std::map<std::string, bool> expected;
  for (const auto& c : cases) expected[c.listed] = c.exact;
  EXPECT_EQ(listed, expected);
}

TEST_F(Win32FileSystemTest, ProbeAndAttributesAtEveryPathLength) {
  // From below the 127 bytes an OpenFile probe takes to past MAX_PATH's 259.
  std::string folder = dir_.Path();
  while (folder.size() < 110) folder += "d";
  ASSERT_EQ(fs_.MakeDirectory(folder), Status::kOk);
  for (size_t length = 120; length <= 259; length += 7) {
    SCOPED_TRACE(length);
    const std::string file = folder + "\\" + std::string(length - folder.size() - 1, 'f');
    ASSERT_EQ(file.size(), length);
    ASSERT_NE(fs_.Open(file, OpenMode::kCreateAlways), nullptr);
    EXPECT_TRUE(fs_.ProbeFile(file));
    EXPECT_EQ(fs_.Unlink(file), Status::kOk);
    EXPECT_FALSE(fs_.ProbeFile(file));
  }
}

TEST_F(Win32FileSystemTest, PathsThatAreNoShiftJisNameNothing) {
  // A lead byte with no second byte, and a second byte that makes no
  // character: such a path is not converted by guesswork.
  for (const char* path : {"\x81", "a\x81", "\x85\x40"}) {
    const std::string full = dir_.Path(path);
    EXPECT_EQ(fs_.Attributes(full), std::nullopt);
    EXPECT_EQ(fs_.MakeDirectory(full), Status::kNotFound);
    EXPECT_EQ(fs_.Open(full, OpenMode::kCreateAlways), nullptr);
  }
  EXPECT_TRUE(List(dir_.Path()).empty());
}

TEST_F(Win32FileSystemTest, VisitorMayDeleteWhatItIsShown) {
  for (const char* name : {"a", "b", "c", "d"}) dir_.Write(name, "");
  int visited = 0;
  EXPECT_TRUE(fs_.ListDirectory(dir_.Path(), [&](const DirEntry& entry) {
    ++visited;
    fs_.Unlink(dir_.Path(entry.name));
  }));
  EXPECT_EQ(visited, 4);
  EXPECT_TRUE(List(dir_.Path()).empty());
}

// Every operation on names that end in the byte 0x5C: the system must take
// 表, ソフト and 予定表 as whole characters, never as a name and a separator.
TEST_F(Win32FileSystemTest, ShiftJisNamesWithBackslashSecondBytes) {
  const std::string folder = dir_.Path(texts::kHyou);                       // ...\表
  const std::string file = folder + "\\" + texts::kSofuto;                  // ...\表\ソフト
  const std::string copy = folder + "\\" + texts::kYoteihyou;               // ...\表\予定表
  ASSERT_EQ(fs_.MakeDirectory(folder), Status::kOk);
  {
    auto created = fs_.Open(file, OpenMode::kCreateAlways);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->Write("sjis", 4));
  }
  // The names on disk are the intended characters.
  const std::wstring wide_folder = dir_.WidePath(texts::kHyouWide);
  EXPECT_EQ(wintest::ReadFileWide(wide_folder + L"\\" + texts::kSofutoWide), "sjis");

  EXPECT_TRUE(fs_.ProbeFile(file));
  ASSERT_TRUE(fs_.Attributes(folder));
  EXPECT_TRUE(*fs_.Attributes(folder) & platform::kAttrDirectory);
  EXPECT_TRUE(fs_.Stamp(file).has_value());
  EXPECT_EQ(fs_.Copy(file, copy, true), Status::kOk);
  EXPECT_EQ(wintest::ReadFileWide(wide_folder + L"\\" + texts::kYoteihyouWide), "sjis");

  std::map<std::string, uint32_t> entries = List(folder);  // no separator added after 表
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.count(texts::kSofuto));
  EXPECT_TRUE(entries.count(texts::kYoteihyou));

  EXPECT_EQ(fs_.SetAttributes(copy, platform::kAttrReadOnly), Status::kOk);
  EXPECT_EQ(fs_.Unlink(copy), Status::kAccessDenied);
  EXPECT_EQ(fs_.SetAttributes(copy, platform::kAttrNormal), Status::kOk);
  EXPECT_EQ(fs_.Unlink(copy), Status::kOk);
  EXPECT_EQ(fs_.Unlink(file), Status::kOk);
  EXPECT_EQ(fs_.RemoveEmptyDirectory(folder), Status::kOk);
  EXPECT_EQ(GetFileAttributesW(wide_folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

// --- Renaming a file aside and back -------------------------------------------------

TEST_F(Win32FileSystemTest, RenameKeepsAReadOnlyFileWholeAndNeverReplaces) {
  const std::string file = dir_.Path(texts::kHyou);  // 表: its second byte is 0x5C
  const std::string aside = file + ".old";
  {
    auto created = fs_.Open(file, OpenMode::kCreateAlways);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->Write("kept", 4));
    const FileTime creation{0x01D0000000000000ull}, write{0x01D1000000000000ull};
    ASSERT_TRUE(created->SetTimes(&creation, nullptr, &write));
  }
  ASSERT_EQ(fs_.SetAttributes(file, platform::kAttrReadOnly), Status::kOk);
  const std::optional<platform::FileStamp> before = fs_.Stamp(file);
  ASSERT_TRUE(before.has_value());
  const std::optional<uint32_t> attributes = fs_.Attributes(file);
  ASSERT_TRUE(attributes && (*attributes & platform::kAttrReadOnly));

  ASSERT_EQ(fs_.Rename(file, aside), Status::kOk);
  EXPECT_FALSE(fs_.Attributes(file).has_value());
  EXPECT_EQ(wintest::ReadFileWide(dir_.WidePath(texts::kHyouWide) + L".old"), "kept");
  EXPECT_EQ(fs_.Attributes(aside), attributes);
  const std::optional<platform::FileStamp> after = fs_.Stamp(aside);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->size, before->size);
  EXPECT_EQ(after->write_time, before->write_time);
  EXPECT_EQ(after->change_time, before->change_time);  // the creation time

  // Whatever is there under the new name stays.
  dir_.Write("other", "other");
  EXPECT_EQ(fs_.Rename(dir_.Path("other"), aside), Status::kAlreadyExists);
  EXPECT_EQ(wintest::ReadFileWide(dir_.WidePath(texts::kHyouWide) + L".old"), "kept");
  EXPECT_EQ(fs_.Rename(dir_.Path("missing"), dir_.Path("x")), Status::kNotFound);
  // And back.
  EXPECT_EQ(fs_.Rename(aside, file), Status::kOk);
  EXPECT_EQ(fs_.Attributes(file), attributes);
  fs_.SetAttributes(file, platform::kAttrNormal);
}

}  // namespace
