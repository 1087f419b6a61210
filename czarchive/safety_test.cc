// What the archive reader refuses: names that lead outside the destination,
// entries it cannot decode, and archives that are broken. Whatever happens,
// nothing may appear outside the destination folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "czarchive/czarchive.h"
#include "czarchive/test_support.h"
#include "czarchive/texts.h"
#include "platform/testing/fakes.h"

namespace czarchive::testing {
namespace {

using Strings = std::vector<std::string>;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

/// A refused entry: a good file comes first, so a reader that checked only
/// as it went would already have written something.
struct RefusedCase {
  const char* label;
  ZipEntry entry;
  const char* message;
};

class RefusedEntryTest : public ArchiverTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  void SetUp() override {
    package_ = WritePackage(Package({Entry("good.txt", "good"), GetParam().entry}));
  }
  std::string package_;
  platform::testing::FaultyFileSystem watched_{platform::Current().fs};
};

TEST_P(RefusedEntryTest, OpenArchiveRefusesTheWholeArchive) {
  platform::ScopedServices watch({&watched_, nullptr, nullptr, nullptr, nullptr});
  TZlibArchiver archiver(package_);
  EXPECT_EQ(archiver.OpenArchive(), 0u);
  EXPECT_EQ(archiver.ZipHandle, nullptr);
  EXPECT_EQ(Shown(), Strings({Text(GetParam().message, GetParam().entry.name)}));
  // The archive was read and nothing else was touched.
  EXPECT_EQ(watched_.calls, Strings({"Open " + package_}));
  EXPECT_EQ(Tree(), Strings({"package.zip"}));
}

TEST_P(RefusedEntryTest, ExtractNamedRefusesEvenAGoodEntry) {
  platform::ScopedServices watch({&watched_, nullptr, nullptr, nullptr, nullptr});
  TZlibArchiver archiver(package_);
  EXPECT_FALSE(archiver.ExtractNamed("good.txt", Dest()));
  EXPECT_EQ(archiver.ZipHandle, nullptr);
  EXPECT_EQ(Shown(), Strings({Text(GetParam().message, GetParam().entry.name)}));
  EXPECT_EQ(watched_.calls, Strings({"Open " + package_}));
  EXPECT_EQ(Tree(), Strings({"package.zip"}));
}

/// Two entries that one Windows folder cannot hold both of; the first
/// three entries are good ones, so a reader that checked as it went would
/// have written them.
struct CollidingCase {
  const char* label;
  std::vector<ZipEntry> entries;
  std::string shown;  // the names in the message
};

class CollidingEntriesTest : public ArchiverTest,
                             public ::testing::WithParamInterface<CollidingCase> {};

TEST_P(CollidingEntriesTest, AreRefusedBeforeAnythingIsWritten) {
  std::vector<ZipEntry> entries = {Entry("AB/", ""), Entry("AB/CD/", ""), Entry("AB/CD/a", "a")};
  entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
  const std::string package = WritePackage(Package(entries));
  platform::testing::FaultyFileSystem watched(platform::Current().fs);
  platform::ScopedServices watch({&watched, nullptr, nullptr, nullptr, nullptr});
  TZlibArchiver archiver(package);
  EXPECT_EQ(archiver.OpenArchive(), 0u);
  EXPECT_EQ(Shown(), Strings({Text(texts::kSameName, GetParam().shown)}));
  EXPECT_EQ(watched.calls, Strings({"Open " + package}));
  EXPECT_EQ(Tree(), Strings({"package.zip"}));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CollidingEntriesTest,
    ::testing::Values(
        CollidingCase{"LetterCase", {Entry("AB/CD/x.txt", "1"), Entry("ab/cd/X.TXT", "2")},
                      "AB/CD/x.txt / ab/cd/X.TXT"},
        CollidingCase{"SameNameTwice", {Entry("b.txt", "1"), Entry("b.txt", "2")},
                      "b.txt / b.txt"},
        CollidingCase{"OtherSeparator", {Entry("AB/CD/y", "1"), Entry("AB\\cd\\Y", "2")},
                      "AB/CD/y / AB\\cd\\Y"},
        CollidingCase{"EmptyComponent", {Entry("AB/CD/y", "1"), Entry("AB//CD/y", "2")},
                      "AB/CD/y / AB//CD/y"},
        // ｙ and Ｙ (full width) are one letter to Windows as well.
        CollidingCase{"FullWidthLetter", {Entry("\x82\x99", "1"), Entry("\x82\x78", "2")},
                      "\x82\x99 / \x82\x78"},
        // A file, then a folder of its name (folder entry or folder part).
        CollidingCase{"FileThenFolderEntry", {Entry("AB/CD/f", "1"), Entry("ab/cd/F/", "")},
                      "AB/CD/f / ab/cd/F/"},
        CollidingCase{"FileThenFolderPart", {Entry("AB/CD/f", "1"), Entry("AB/CD/F/g", "2")},
                      "AB/CD/f / AB/CD/F/g"},
        // The folder AB/CD (named by the first entries), then a file of its name.
        CollidingCase{"FolderThenFile", {Entry("ab/cd", "1")}, "AB/CD/ / ab/cd"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiverTest, AFolderMayBeNamedAgainInAnotherCase) {
  // "a/" and "A/x" are one folder, which is fine: only files collide.
  // Likewise 表 (0x95 0x5C) and ソ (0x83 0x5C) end in a trail byte that is
  // no separator: "表" and "ソ" are two names, not "?" twice.
  const std::vector<ZipEntry> entries = {
      Entry("a/", ""),         Entry("A/x", "x"),       Entry("A/", ""),
      Entry("a/B/", ""),       Entry("A/b/y", "y"),     Entry("\x95\x5c", "1"),
      Entry("\x83\x5c", "2"), Entry("\x95\x5c.txt", "3")};
  const std::string package = WritePackage(Package(entries));
  TZlibArchiver archiver(package);
  EXPECT_EQ(archiver.OpenArchive(), 8u);
  EXPECT_EQ(Shown(), Strings{});
  archiver.CloseArchive();
}

ZipEntry Encrypted() {
  ZipEntry e = Entry("secret.txt", "ciphertext");
  e.flags = 1;
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(
        RefusedCase{"ZipSlip", Entry(Repeat("../", 40) + "tmp/evil.txt", "evil"),
                    texts::kUnsafeName},
        RefusedCase{"BackslashParents", Entry("..\\..\\Temp\\evil.txt", "evil"),
                    texts::kUnsafeName},
        RefusedCase{"SlashAbsolute", Entry("/abs", "evil"), texts::kUnsafeName},
        RefusedCase{"BackslashAbsolute", Entry("\\abs", "evil"), texts::kUnsafeName},
        RefusedCase{"DriveAbsolute", Entry("C:\\x", "evil"), texts::kUnsafeName},
        RefusedCase{"DriveRelative", Entry("C:x", "evil"), texts::kUnsafeName},
        RefusedCase{"Unc", Entry("\\\\server\\share\\x", "evil"), texts::kUnsafeName},
        RefusedCase{"DevicePath", Entry("\\\\?\\C:\\x", "evil"), texts::kUnsafeName},
        RefusedCase{"ParentsInTheMiddle", Entry("a/b/../../../c", "evil"), texts::kUnsafeName},
        RefusedCase{"Stream", Entry("good.txt:hidden", "evil"), texts::kUnsafeName},
        RefusedCase{"ParentFolderEntry", Entry("../", ""), texts::kUnsafeName},
        // Names Windows opens as devices, or takes for other names.
        RefusedCase{"DeviceName", Entry("COM1", "to the serial port"), texts::kUnsafeName},
        RefusedCase{"DeviceNameInAFolder", Entry("AB/nul", ""), texts::kUnsafeName},
        RefusedCase{"DeviceNameWithExtension", Entry("AB/CD/Aux.orv", ""), texts::kUnsafeName},
        RefusedCase{"DeviceFolder", Entry("lpt9.tar.gz/x", ""), texts::kUnsafeName},
        RefusedCase{"TrailingDot", Entry("good.txt.", "other"), texts::kUnsafeName},
        RefusedCase{"TrailingSpace", Entry("AB/good.txt ", "other"), texts::kUnsafeName},
        RefusedCase{"FolderWithTrailingDot", Entry("AB./x", "other"), texts::kUnsafeName},
        RefusedCase{"Encrypted", Encrypted(), texts::kUnsupportedEntry},
        RefusedCase{"Bzip2", Entry("packed.bin", "BZh91AY&SY", 12), texts::kUnsupportedEntry},
        RefusedCase{"Lzma", Entry("packed.bin", "lzma", 14), texts::kUnsupportedEntry}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiverTest, Utf8NamesWithoutACodePage932FormOrUnsafeOnceConvertedAreRefused) {
  struct Case {
    const char* utf8;
    std::string shown;  // the name in the message, '?' for what does not convert
  } cases[] = {
      {"caf\xc3\xa9.txt", "caf?.txt"},
      {"\xf0\x9f\x98\x80.txt", "?.txt"},
      // YEN SIGN has no code of its own; it never becomes a backslash.
      {"a\xc2\xa5..\xc2\xa5" "evil.txt", "a?..?evil.txt"},
      {"\xe8\xa1\xa8\xff.txt", "\x95\x5c?.txt"},  // malformed UTF-8
      {"../evil.txt", "../evil.txt"},                // converted, then checked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ui.shown.clear();
    ZipEntry flagged = Entry(c.utf8, "evil");
    flagged.flags = 0x800;
    TZlibArchiver archiver(WritePackage(Package({Entry("good.txt", "good"), flagged})));
    EXPECT_EQ(archiver.OpenArchive(), 0u);
    EXPECT_EQ(Shown(), Strings({Text(texts::kUnsafeName, c.shown)}));
    EXPECT_EQ(Tree(), Strings({"package.zip"}));
  }
}

/// 65,536 stored entries, the last one named `last`. The 16-bit count then
/// reads 0xFFFF, which minizip takes for an overflowed count: a lookup walks
/// past it to the end of the directory.
std::string OverflowedCountPackage(const std::string& last) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 65535; ++i) {
    std::string name = "f";  // appended, not "f" + ...: g++ 12 -O2 warns falsely there
    name += std::to_string(i);
    entries.push_back(Entry(name, "", 0));
  }
  entries.push_back(Entry(last, "last", 0));
  std::string zip = Package(entries);
  size_t end_record = zip.size() - 22;
  for (size_t at : {end_record + 8, end_record + 9, end_record + 10, end_record + 11})
    zip[at] = '\xff';
  return zip;
}

TEST_F(ArchiverTest, EntriesPastAnOverflowedCountAreCheckedToo) {
  std::string package = WritePackage(OverflowedCountPackage("../evil.txt"));
  TZlibArchiver archiver(package);
  EXPECT_FALSE(archiver.ExtractNamed("..\\evil.txt", Dest()));
  EXPECT_EQ(Shown(), Strings({Text(texts::kUnsafeName, "../evil.txt")}));
  EXPECT_EQ(Tree(), Strings({"package.zip"}));

  // The walk ends quietly at the real end of such a directory.
  ui.shown.clear();
  TZlibArchiver good(WritePackage(OverflowedCountPackage("last.txt")));
  EXPECT_TRUE(good.ExtractNamed("last.txt", Dest()));
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(scratch.Read("out/last.txt"), "last");
}

// ------------------------------------------------------- broken archives ----

/// Offsets inside a package built by the ZIP writer.
size_t EndRecordAt(const std::string& zip) { return zip.size() - 22; }
size_t DirectoryAt(const std::string& zip) {
  size_t at = EndRecordAt(zip) + 16;
  return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8 |
         static_cast<unsigned char>(zip[at + 2]) << 16 |
         static_cast<unsigned char>(zip[at + 3]) << 24;
}

std::string BrokenSample() {
  return Package({Entry("a.txt", std::string(20000, 'a') + "tail"), Entry("b.txt", "b")});
}

TEST_F(ArchiverTest, FilesThatHoldNoZipDoNotOpen) {
  std::string exe = "MZ" + std::string(4094, '\x90');
  std::string zip = BrokenSample();
  struct Case {
    const char* label;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"executable without a ZIP", exe},
      {"text", "this is not an archive"},
      {"empty file", ""},
      {"cut inside an entry", zip.substr(0, 40)},
      {"cut inside the directory", zip.substr(0, DirectoryAt(zip) + 10)},
      {"cut inside the end record", zip.substr(0, zip.size() - 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ui.shown.clear();
    std::string package = WritePackage(c.bytes);
    TZlibArchiver archiver(package);
    EXPECT_EQ(archiver.OpenArchive(), 0u);
    EXPECT_EQ(archiver.ZipHandle, nullptr);
    EXPECT_FALSE(archiver.ExtractNamed("a.txt", Dest()));
    EXPECT_EQ(Shown(), Strings({Text(texts::kOpenFailed, package), Text(texts::kOpenFailed, package)}));
    EXPECT_EQ(Tree(), Strings({"package.zip"}));
  }
}

TEST_F(ArchiverTest, MissingArchiveDoesNotOpen) {
  std::string package = scratch.Path("missing.exe");
  TZlibArchiver archiver(package);
  EXPECT_EQ(archiver.OpenArchive(), 0u);
  EXPECT_EQ(Shown(), Strings({Text(texts::kOpenFailed, package)}));
}

TEST_F(ArchiverTest, DirectoryThatCannotBeWalkedIsRefusedAtOpen) {
  // The second directory entry's signature is damaged: the first entry is
  // readable, but the names after it cannot be checked.
  std::string zip = BrokenSample();
  zip[DirectoryAt(zip) + 46 + 5] = 'X';
  std::string package = WritePackage(zip);
  TZlibArchiver archiver(package);
  EXPECT_EQ(archiver.OpenArchive(), 0u);
  EXPECT_EQ(archiver.ZipHandle, nullptr);
  EXPECT_EQ(Shown(), Strings({Text(texts::kInfoFailed, package)}));
  EXPECT_EQ(Tree(), Strings({"package.zip"}));
}

TEST_F(ArchiverTest, DamagedDeflateStreamFailsTheEntryWithTheOutputPath) {
  std::string zip = BrokenSample();
  // The first entry's data starts after its 30-byte local header and name.
  // A first byte of 0xFF declares a block type that does not exist.
  zip[30 + 5] = '\xff';
  std::string package = WritePackage(zip);
  TZlibArchiver archiver(package);
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 0);
  EXPECT_EQ(Shown(), Strings({Text(texts::kReadFailed, Dest() + "a.txt")}));
  // The partial file stays; nothing else was written.
  EXPECT_EQ(Tree(), Strings({"out/", "out/a.txt", "package.zip"}));
  EXPECT_TRUE(archiver.CloseArchive());
}

TEST_F(ArchiverTest, LocalHeaderThatDisagreesWithTheDirectoryFailsTheEntry) {
  std::string zip = BrokenSample();
  zip[8] = 0;  // the local header says "stored"; the directory says "deflated"
  std::string package = WritePackage(zip);
  TZlibArchiver archiver(package);
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 0);
  EXPECT_EQ(Shown(), Strings({Text(texts::kEntryOpenFailed, Dest() + "a.txt")}));
  EXPECT_EQ(Tree(), Strings({"out/", "package.zip"}));
}

// ------------------------------------------------------- failing writes ----

struct WriteFailure {
  const char* label;
  platform::testing::Op op;
  platform::Status status;
};

class WriteFailureTest : public ArchiverTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(WriteFailureTest, IsReportedWithTheOutputPath) {
  platform::testing::FaultyFileSystem faulty(platform::Current().fs);
  platform::ScopedServices with_faults({&faulty, nullptr, nullptr, nullptr, nullptr});
  std::string out = Dest() + "a.txt";
  faulty.Fail(GetParam().op, out, GetParam().status);
  TZlibArchiver archiver(WritePackage(Package({Entry("a.txt", "aaaa"), Entry("b.txt", "b")})));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 0);
  EXPECT_EQ(Shown(), Strings({Text(texts::kWriteFailed, out)}));
  EXPECT_EQ(archiver.EntryIndex, 0);
  EXPECT_TRUE(archiver.CloseArchive());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WriteFailureTest,
    ::testing::Values(
        // Creation fails, and there is no old file to delete.
        WriteFailure{"CannotCreate", platform::testing::Op::kOpen, platform::Status::kAccessDenied},
        WriteFailure{"DiskFull", platform::testing::Op::kWrite, platform::Status::kDiskFull}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiverTest, LockedFileThatCannotBeDeletedIsReportedOnce) {
  scratch.Write("out/a.txt", "old");
  platform::testing::FaultyFileSystem faulty(platform::Current().fs);
  platform::ScopedServices with_faults({&faulty, nullptr, nullptr, nullptr, nullptr});
  std::string out = Dest() + "a.txt";
  faulty.Fail(platform::testing::Op::kOpen, out, platform::Status::kAccessDenied);
  faulty.Fail(platform::testing::Op::kUnlink, out, platform::Status::kAccessDenied);
  TZlibArchiver archiver(WritePackage(Package({Entry("a.txt", "new")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 0);
  EXPECT_EQ(Shown(), Strings({Text(texts::kWriteFailed, out)}));
  EXPECT_EQ(scratch.Read("out/a.txt"), "old");
}

}  // namespace
}  // namespace czarchive::testing
