// The archive reader's extraction: output paths, folder entries, overwriting,
// file times, the named lookup and the package layouts.
#include "czarchive/czarchive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "czarchive/test_support.h"
#include "czarchive/texts.h"

namespace czarchive::testing {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Four entries of different kinds in one run: a deflated file, a folder entry, a 70000-byte file
// two folders down, and a stored entry (method 0).
TEST_F(ArchiverTest, SequentialRunWritesEveryEntryAndClosesAfterTheLast) {
  TZlibArchiver archiver(WritePackage(Package({Entry("readme.txt", "hello"),
                                               Entry("sub/", ""),
                                               Entry("sub/deep/data.bin", std::string(70000, 'd')),
                                               Entry("stored.txt", "as is", 0)})));
  // OpenArchive returns the count and makes the first entry current, so the loop needs no separate
  // first step.
  ASSERT_EQ(archiver.OpenArchive(), 4u);
  std::vector<std::pair<int, std::string>> steps;
  std::string name;
  for (int i = 0; i < 4; ++i) {
    int result = archiver.ExtractNext(name, Dest());
    steps.emplace_back(result, name);
    // EntryIndex moves on after each step but never past the last entry: it reads 1, 2 and 3, then
    // 3 again when the fourth call returns -1.
    EXPECT_EQ(archiver.EntryIndex, i < 3 ? i + 1 : 3);
  }
  std::vector<std::pair<int, std::string>> expected = {
      {1, "readme.txt"}, {1, "sub/"}, {1, "sub/deep/data.bin"}, {-1, "stored.txt"}};
  EXPECT_EQ(steps, expected);
  // After -1 the run has closed the archive itself, so a further CloseArchive finds nothing open
  // and returns false.
  EXPECT_EQ(archiver.ZipHandle, nullptr);
  EXPECT_FALSE(archiver.CloseArchive());
  EXPECT_EQ(scratch.Read("out/readme.txt"), "hello");
  EXPECT_EQ(scratch.Read("out/sub/deep/data.bin"), std::string(70000, 'd'));
  EXPECT_EQ(scratch.Read("out/stored.txt"), "as is");
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(ArchiverTest, FolderEntryMakesItsFoldersAndWritesNothing) {
  // An archive holding a single folder entry, two levels deep.
  TZlibArchiver archiver(WritePackage(Package({Entry("sub/dir/", "")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  // A folder entry counts as success (0) though no file is written.
  EXPECT_EQ(archiver.ExtractCurrent(name, Dest()), 0);
  EXPECT_EQ(name, "sub/dir/");
  // Tree lists folders with a trailing slash. Both levels were made, and nothing else appears
  // beside the package.
  EXPECT_EQ(Tree(), Strings({"out/", "out/sub/", "out/sub/dir/", "package.zip"}));
  EXPECT_TRUE(archiver.CloseArchive());
}

TEST_F(ArchiverTest, WithoutFoldersEveryFileLandsInTheDestinationUnderItsBareName) {
  TZlibArchiver archiver(WritePackage(
      Package({Entry("a/", ""), Entry("a/same.txt", "first"), Entry("b/same.txt", "second")})));
  // Set before OpenArchive; every entry's folders are then dropped.
  archiver.SetUseFolders(false);
  ASSERT_EQ(archiver.OpenArchive(), 3u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  // The folder entry "a/" made no folder. The two same.txt entries have different stored names, so
  // the check does not refuse them, yet both go to out/same.txt.
  EXPECT_EQ(Tree(), Strings({"out/", "out/same.txt", "package.zip"}));
  // The later entry replaced the earlier one without a question, since ConfirmOverwrite is off by
  // default.
  EXPECT_EQ(scratch.Read("out/same.txt"), "second");
}

TEST_F(ArchiverTest, NameEndingInASecondByte0x5CIsAFileNotAFolder) {
  // ソ/表: both characters end in 0x5C (0x83 0x5C, 0x95 0x5C).
  TZlibArchiver archiver(WritePackage(Package({Entry("\x83\x5c/\x95\x5c", "kanji")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  // -1 with no error box: the final 0x5C byte was not taken for a trailing separator, so the entry
  // became a file, as the read below shows.
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  EXPECT_EQ(Shown(), Strings{});
  // The same names in UTF-8, as the native side sees them.
  EXPECT_EQ(scratch.Read("out/\xe3\x82\xbd/\xe8\xa1\xa8"), "kanji");
}

TEST_F(ArchiverTest, ReadOnlyFileInTheWayIsReplaced) {
  fs::path old = scratch.Write("out/readme.txt", "old contents");
  // The file in the way is made read-only before the run.
  fs::permissions(old, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TZlibArchiver archiver(WritePackage(Package({Entry("readme.txt", "new")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  // The replacement still succeeds with no error box, so the read-only attribute does not block
  // it.
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(scratch.Read("out/readme.txt"), "new");
}

TEST_F(ArchiverTest, LongNamesAreCutTo261Bytes) {
  // Three components, so no single one exceeds what Linux allows.
  std::string stored = std::string(100, 'x') + "/" + std::string(100, 'y') + "/" +
                       std::string(98, 'z');
  // The stored name is 100 + 1 + 100 + 1 + 98 = 300 bytes. Cut to 261, it keeps both folders (202
  // bytes) and the first 59 bytes of the file name.
  TZlibArchiver archiver(WritePackage(Package({Entry(stored, "long")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  // The reported name and the path written are the same 261-byte prefix, so the cut applies on
  // disk as well.
  EXPECT_EQ(name, stored.substr(0, 261));
  EXPECT_EQ(scratch.Read("out/" + stored.substr(0, 261)), "long");
}

// A package layout: how many bytes sit ahead of the ZIP (0 for a plain ZIP), whether the ZIP's
// stored offsets count from the start of the whole file or of the ZIP, and whether ZIP64 records
// are written.
struct Layout {
  const char* label;
  size_t stub_size;
  bool offsets_from_file_start;
  // Defaulted so the three-value layouts below stay plain ZIP.
  bool zip64 = false;
};

class PackageLayoutTest : public ArchiverTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(PackageLayoutTest, ReadsTheSame) {
  // An executable-looking stub of the given size in front of the ZIP.
  std::string stub(GetParam().stub_size, '\0');
  // Guarded because replacing at position 0 of an empty string would insert "MZ" and give the
  // plain layout a two-byte stub.
  if (!stub.empty()) stub.replace(0, 2, "MZ");
  orvpack::ZipOptions options;
  options.offsets_from_file_start = GetParam().offsets_from_file_start;
  options.zip64 = GetParam().zip64;
  // A folder entry, a 100000-byte file, and the setup file that is fetched by name further down.
  TZlibArchiver archiver(WritePackage(Package(
      {Entry("chara/", ""), Entry("chara/body.png", std::string(100000, 'p')),
       Entry("$preextractdir$/_$$$setting$$$_.ini", "[options]\r\n")},
      stub, options)));
  ASSERT_EQ(archiver.OpenArchive(), 3u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  // Two of the three entries are extracted and then the run is closed midway; CloseArchive gives
  // true because the archive was still open.
  EXPECT_EQ(archiver.CloseArchive(), true);
  EXPECT_EQ(scratch.Read("out/chara/body.png"), std::string(100000, 'p'));

  archiver.SetUseFolders(false);
  // ExtractNamed reopens the archive by itself after the close. The backslash key finds the
  // slash-separated entry, and with UseFolders off the file goes straight into work/ under its
  // bare name.
  EXPECT_TRUE(archiver.ExtractNamed("$preextractdir$\\_$$$setting$$$_.ini", scratch.Path("work/")));
  EXPECT_EQ(scratch.Read("work/_$$$setting$$$_.ini"), "[options]\r\n");
  EXPECT_EQ(Shown(), Strings{});
}

// Every layout must give the same result, so one body covers plain and stub-prefixed packages,
// both offset conventions, and ZIP64.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PackageLayoutTest,
    ::testing::Values(Layout{"PlainZip", 0, false},
                      // The shipped package's ZIP starts at 0x10E00.
                      Layout{"StubThenZip", 0x10E00, false},
                      Layout{"StubThenZipOffsetsFromFileStart", 0x10E00, true},
                      // As `zip -fz` writes: ZIP64 end records and extra fields.
                      Layout{"PlainZip64", 0, false, true},
                      Layout{"StubThenZip64", 0x10E00, false, true},
                      Layout{"StubThenZip64OffsetsFromFileStart", 0x10E00, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiverTest, ZipFromAnotherToolWithZip64RecordsReadsBehindAStub) {
  // What `zip -fz` writes, appended unchanged: offsets from the ZIP's start.
  if (std::system("zip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "no zip program";
  scratch.Write("src/chara/body.txt", std::string(50000, 'b'));
  scratch.Write("src/setup.ini", "[options]\r\n");
  std::string command = "cd '" + scratch.Native("src").string() +
                        "' && zip -q -fz ../tool.zip chara/body.txt setup.ini";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // 0x10E00 bytes of 'S' go ahead of the ZIP, which is appended as the tool wrote it, so its
  // offsets count from its own start.
  TZlibArchiver archiver(
      WritePackage(std::string(0x10E00, 'S') + scratch.Read("tool.zip"), "package.exe"));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  EXPECT_EQ(scratch.Read("out/chara/body.txt"), std::string(50000, 'b'));
  EXPECT_EQ(scratch.Read("out/setup.ini"), "[options]\r\n");
  EXPECT_EQ(Shown(), Strings{});
}

class ManyEntriesTest : public ArchiverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ManyEntriesTest, MoreThan65535EntriesBehindAStubAreAllRead) {
  // More entries than the end record can count: the ZIP64 end record holds
  // the count. All but the last few are the same folder entry, which costs
  // the run no file-system work.
  constexpr uint32_t kCount = 65540;
  // 65537 copies of one folder entry plus the three files below make 65540 entries, five more than
  // a 16-bit count can hold.
  std::vector<ZipEntry> entries(kCount - 3, Entry("many/", "", 0));
  for (const char* name : {"many/a.txt", "many/b.txt", "$preextractdir$/_$$$setting$$$_.ini"})
    entries.push_back(Entry(name, std::string("data of ") + name, 0));
  orvpack::ZipOptions options;
  options.offsets_from_file_start = GetParam();
  // zip64_end asks for the ZIP64 end record that carries the full count; the parameter picks the
  // offset convention.
  options.zip64_end = true;
  TZlibArchiver archiver(WritePackage(Package(entries, std::string(0x10E00, 'S'), options)));
  // The full count comes back, so it was taken from the ZIP64 end record; cut to 16 bits, 65540
  // would read as 4.
  ASSERT_EQ(archiver.OpenArchive(), kCount);
  std::string name;
  int result = 1;
  uint32_t steps = 0;
  // Every ExtractNext is counted, the final one returning -1 included, so steps must equal the
  // entry count.
  while (result == 1) {
    result = archiver.ExtractNext(name, Dest());
    ++steps;
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(steps, kCount);
  EXPECT_EQ(name, "$preextractdir$/_$$$setting$$$_.ini");
  EXPECT_EQ(scratch.Read("out/many/b.txt"), "data of many/b.txt");

  archiver.SetUseFolders(false);
  // An upper-case key with a backslash still finds many/a.txt among the 65540 entries; with
  // UseFolders off it lands as work/a.txt.
  EXPECT_TRUE(archiver.ExtractNamed("many\\A.TXT", scratch.Path("work/")));
  EXPECT_EQ(scratch.Read("work/a.txt"), "data of many/a.txt");
  EXPECT_EQ(Shown(), Strings{});
}

INSTANTIATE_TEST_SUITE_P(Offsets, ManyEntriesTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "FromFileStart" : "FromZipStart");
                         });

// ------------------------------------------------ names flagged as UTF-8 ----

ZipEntry Utf8Entry(std::string name, std::string data) {
  // The entry as Entry makes it, with only the UTF-8 flag added.
  ZipEntry e = Entry(std::move(name), std::move(data));
  e.flags = 0x800;  // general-purpose flag bit 11: the name is UTF-8
  return e;
}

// テスト.txt, 表 and 〜 (WAVE DASH, as other systems write it).
constexpr char kTestUtf8[] = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt";
constexpr char kTestSjis[] = "\x83\x65\x83\x58\x83\x67.txt";
constexpr char kHyouUtf8[] = "\xe8\xa1\xa8";
constexpr char kHyouSjis[] = "\x95\x5c";
constexpr char kWaveDashUtf8[] = "\xe3\x80\x9c";
constexpr char kTildeSjis[] = "\x81\x60";
constexpr char kFullwidthTildeUtf8[] = "\xef\xbd\x9e";  // how the POSIX backend names 0x8160

TEST_F(ArchiverTest, Utf8NamesAreInstalledAndReportedInCodePage932) {
  // 表 in UTF-8 (E8 A1 A8) is well-formed Shift-JIS too: taken as such it
  // would be installed under a wrong name.
  const std::string hyou_folder_utf8 = std::string(kHyouUtf8) + "/" + kHyouUtf8 + ".txt";
  // The same two names in code page 932, which is the form the run must report.
  const std::string hyou_folder_sjis = std::string(kHyouSjis) + "/" + kHyouSjis + ".txt";
  TZlibArchiver archiver(WritePackage(
      Package({Utf8Entry(kTestUtf8, "test"), Utf8Entry(hyou_folder_utf8, "hyou"),
               Utf8Entry(std::string("wave") + kWaveDashUtf8 + ".txt", "wave"),
               Entry(std::string("sjis/") + kTestSjis, "stored in code page 932")},
              "MZ stub")));
  // Three entries flagged as UTF-8, then an unflagged code-page-932 name inside sjis/.
  ASSERT_EQ(archiver.OpenArchive(), 4u);
  Strings names;
  std::string name;
  int result = 1;
  // Collects the name reported at each step, the final -1 step included.
  while (result == 1) {
    result = archiver.ExtractNext(name, Dest());
    names.push_back(name);
  }
  EXPECT_EQ(result, -1);
  // Every name comes back in code page 932. The flagged ones are converted, the unflagged one is
  // reported as stored, and the wave dash comes out as kTildeSjis.
  EXPECT_EQ(names, Strings({kTestSjis, hyou_folder_sjis, std::string("wave") + kTildeSjis + ".txt",
                            std::string("sjis/") + kTestSjis}));
  // File names on this backend are UTF-8, so the flagged entry and the unflagged one in sjis/ get
  // the same UTF-8 name, each in its own folder.
  EXPECT_EQ(scratch.Read(std::string("out/") + kTestUtf8), "test");
  EXPECT_EQ(scratch.Read(std::string("out/sjis/") + kTestUtf8), "stored in code page 932");
  EXPECT_EQ(scratch.Read("out/" + hyou_folder_utf8), "hyou");
  // The wave-dash entry lands under the full-width tilde, the backend's name for kTildeSjis, and
  // not under the character stored in the archive.
  EXPECT_EQ(scratch.Read(std::string("out/wave") + kFullwidthTildeUtf8 + ".txt"), "wave");

  // A lookup finds a UTF-8 name by its code-page-932 form.
  archiver.SetUseFolders(false);
  // The key is the code-page-932 form, with a backslash and an upper-case extension, and it still
  // matches the entry stored in UTF-8.
  EXPECT_TRUE(archiver.ExtractNamed(std::string(kHyouSjis) + "\\" + kHyouSjis + ".TXT",
                                    scratch.Path("work/")));
  EXPECT_EQ(scratch.Read(std::string("work/") + kHyouUtf8 + ".txt"), "hyou");
  EXPECT_EQ(Shown(), Strings{});
}

// 3000 entries make a central directory too large for one read window, yet every entry is checked
// and extracted.
TEST_F(ArchiverTest, DirectoryLargerThanTheReadWindowIsWalkedInFull) {
  std::vector<ZipEntry> entries;
  // Entry i goes into folder dir(i mod 7) and alternates between deflated (8) and stored (0). For
  // example, file2999 lands in dir3, since 2999 = 7 × 428 + 3.
  for (int i = 0; i < 3000; ++i)
    entries.push_back(Entry("dir" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".txt",
                            std::to_string(i), i % 2 == 0 ? 8 : 0));
  TZlibArchiver archiver(WritePackage(Package(entries, std::string(0x10E00, 'S'))));
  ASSERT_EQ(archiver.OpenArchive(), 3000u);
  std::string name;
  int result = 1, count = 0;
  while (result == 1) {
    result = archiver.ExtractNext(name, Dest());
    ++count;
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(count, 3000);
  EXPECT_EQ(scratch.Read("out/dir0/file0.txt"), "0");
  EXPECT_EQ(scratch.Read("out/dir3/file2999.txt"), "2999");
}

TEST_F(ArchiverTest, PackageWithoutEntriesOpensWithACountOfZero) {
  // (A bare empty ZIP is only its end record at offset 0, which minizip
  // takes for "no end record": the stub keeps this about an empty archive.)
  TZlibArchiver archiver(WritePackage(Package({}, "MZ stub")));
  // An archive without entries also gives 0, but with no error box, which tells it apart from a
  // failure.
  EXPECT_EQ(archiver.OpenArchive(), 0u);
  EXPECT_EQ(Shown(), Strings{});
  // Despite the 0 the archive stayed open, so the caller still closes it.
  EXPECT_TRUE(archiver.CloseArchive());
}

// ------------------------------------------------------------- overwrite ----

TEST_F(ArchiverTest, ConfirmOverwriteAsksForEachExistingFile) {
  scratch.Write("out/a.txt", "old a");
  scratch.Write("out/b.txt", "old b");
  scratch.Write("out/c.txt", "old c");
  TZlibArchiver archiver(WritePackage(Package(
      {Entry("a.txt", "new a"), Entry("b.txt", "new b"), Entry("c.txt", "new c"),
       Entry("d.txt", "new d")})));
  // With ConfirmOverwrite on, a question comes before each existing file is replaced.
  archiver.SetConfirmOverwrite(true);
  ui.answers = {platform::kIdYes, platform::kIdNo, platform::kIdYes};
  ASSERT_EQ(archiver.OpenArchive(), 4u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);  // declined: still a success
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  // d.txt did not exist, so it is written without a question.
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);

  EXPECT_EQ(scratch.Read("out/a.txt"), "new a");
  // b.txt keeps its old contents because the question for it was answered No, and a declined
  // overwrite leaves the file alone.
  EXPECT_EQ(scratch.Read("out/b.txt"), "old b");
  EXPECT_EQ(scratch.Read("out/c.txt"), "new c");
  EXPECT_EQ(scratch.Read("out/d.txt"), "new d");
  // One question per existing file, never naming it; none for d.txt.
  ASSERT_EQ(ui.shown.size(), 3u);
  for (const auto& shown : ui.shown) {
    // The question is a fixed text with Yes/No buttons and no path in it.
    EXPECT_EQ(shown.text, texts::kConfirmOverwrite);
    EXPECT_EQ(shown.flags, platform::kMbYesNo | platform::kMbIconInformation);
  }
}

TEST_F(ArchiverTest, WithoutConfirmOverwriteExistingFilesAreReplacedSilently) {
  scratch.Write("out/a.txt", "old a");
  TZlibArchiver archiver(WritePackage(Package({Entry("a.txt", "new a")})));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  // With ConfirmOverwrite at its default of false, the old file is replaced with neither a
  // question nor an error box.
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  EXPECT_EQ(scratch.Read("out/a.txt"), "new a");
  EXPECT_EQ(Shown(), Strings{});
}

// ----------------------------------------------------------- named lookup ----

struct LookupCase {
  const char* label;
  // The name stored in the archive, placed after an unrelated entry.
  std::string stored;
  // The key handed to ExtractNamed.
  std::string key;
  // Whether the key should find the stored entry.
  bool found;
};

class NamedLookupTest : public ArchiverTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(NamedLookupTest, MatchesOnlyByFoldingLowerCaseAsciiBytes) {
  const LookupCase& c = GetParam();
  // The wanted entry comes second, so a lookup must move past the first one.
  std::string package = WritePackage(Package({Entry("other.txt", "x"), Entry(c.stored, "found")}));
  TZlibArchiver archiver(package);
  archiver.SetUseFolders(false);
  // Sequential state set to values no open would give, so that any change made by ExtractNamed
  // shows.
  archiver.EntryIndex = 5;  // a lookup leaves the sequential state alone
  archiver.EntryCount = 9;
  EXPECT_EQ(archiver.ExtractNamed(c.key, Dest()), c.found);
  // ExtractNamed closes the archive again whether or not the entry was found.
  EXPECT_EQ(archiver.ZipHandle, nullptr);
  EXPECT_EQ(archiver.EntryIndex, 5);
  EXPECT_EQ(archiver.EntryCount, 9u);
  if (c.found) {
    EXPECT_EQ(Shown(), Strings{});
  } else {
    // A miss shows exactly one kNotFound box, naming the key as given and not its folded form.
    EXPECT_EQ(Shown(), Strings({Text(texts::kNotFound, c.key)}));
  }
}

// The keys differ from the stored names in separator, in the case of ASCII letters, in length, and
// around the 255/256-byte limit, where even an identical 256-byte key matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, NamedLookupTest,
    ::testing::Values(
        LookupCase{"SetupFileInAnyCase", "$preextractdir$/_$$$setting$$$_.ini",
                   "$PREEXTRACTDIR$\\_$$$SETTING$$$_.INI", true},
        LookupCase{"SlashKey", "$preextractdir$/dropfig.ex_", "$preextractdir$/DROPFIG.EX_", true},
        LookupCase{"Missing", "$preextractdir$/dropfig.ex_", "$preextractdir$\\missing.ini", false},
        LookupCase{"LongerName", "a.txt", "a.txt.bak", false},
        // ャ (0x83 0x61) and ア (0x83 0x41) differ only in a second byte in
        // a..z: the folding does not stop at character boundaries.
        LookupCase{"SecondByteFolds", "\x83\x61", "\x83\x41", true},
        // Full-width Ａ and ａ are not folded.
        LookupCase{"FullWidthIsNotFolded", "\x82\x60", "\x82\x81", false},
        LookupCase{"Key255Bytes", std::string(255, 'k'), std::string(255, 'K'), true},
        LookupCase{"Key256BytesMatchesNothing", std::string(256, 'k'), std::string(256, 'k'),
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiverTest, TwoEntriesForOneFileRefuseTheArchiveToALookupToo) {
  // Letter case aside, or one name stored in UTF-8 and the other in code
  // page 932: either way the second would overwrite the first.
  const std::vector<std::vector<ZipEntry>> packages = {
      {Entry("Same.TXT", "first"), Entry("same.txt", "second")},
      {Utf8Entry(kTestUtf8, "first"), Entry(kTestSjis, "second")}};
  // Every entry is checked before anything is extracted, so the duplicate refuses the archive even
  // though the key names the second entry.
  for (const std::vector<ZipEntry>& entries : packages) {
    SCOPED_TRACE(entries[1].name);
    ui.shown.clear();
    TZlibArchiver archiver(WritePackage(Package(entries)));
    EXPECT_FALSE(archiver.ExtractNamed(entries[1].name, Dest()));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Shown()[0].starts_with(texts::kSameName)) << Shown()[0];
    // Nothing was extracted: only the package is there.
    EXPECT_EQ(Tree(), Strings({"package.zip"}));
  }
}

TEST_F(ArchiverTest, NamedEntryWithoutFoldersGoesToTheWorkingFolder) {
  TZlibArchiver archiver(WritePackage(Package(
      {Entry("chara/a.txt", "a"), Entry("$preextractdir$/_$$$setting$$$_.ini", "[options]"),
       Entry("$preextractdir$/dropfig.ex_", "MZ")})));
  archiver.SetUseFolders(false);
  // Each ExtractNamed opens and closes the archive itself, so two lookups in a row need no
  // CloseArchive between them. Both files go straight into out/ under their bare names, and
  // chara/a.txt is not touched.
  EXPECT_TRUE(archiver.ExtractNamed("$preextractdir$\\_$$$setting$$$_.ini", Dest()));
  EXPECT_TRUE(archiver.ExtractNamed("$preextractdir$\\dropfig.ex_", Dest()));
  EXPECT_EQ(Tree(), Strings({"out/", "out/_$$$setting$$$_.ini", "out/dropfig.ex_",
                                  "package.zip"}));
}

// ------------------------------------------------------------ file times ----

/// Runs with the local time zone set to Japan (UTC+9, no summer time), so
/// that local-to-UTC conversions are exact.
class ArchiverTimeTest : public ArchiverTest {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
    // "JST-9" is a POSIX TZ string whose sign is inverted, so -9 means nine hours ahead of UTC;
    // tzset makes the C library reread TZ.
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  // Restores TZ as it was, or removes it when it had been unset, so later cases see the original
  // zone.
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  /// The last-write time of a file as seconds since 1970 (UTC).
  int64_t WriteTimeOf(const std::string& rel) const {
    auto t = fs::last_write_time(scratch.Native(rel));
    // to_sys converts to the system clock, whose epoch is 1970 UTC, before seconds are counted.
    auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

TEST_F(ArchiverTimeTest, WrittenFileCarriesTheStoredLocalTimeAsUtc) {
  // 2002-03-04 05:06:08 in Japan is 2002-03-03 20:06:08 UTC.
  TZlibArchiver archiver(WritePackage(Package(
      {Entry("a.txt", "a", 8, orvpack::ToDosDateTime(2002, 3, 4, 5, 6, 8)),
       Entry("empty.txt", "", 8, orvpack::ToDosDateTime(2003, 4, 5, 6, 7, 8))})));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  // 2002-03-03 20:06:08 UTC is 1015185968 seconds after 1970.
  EXPECT_EQ(WriteTimeOf("out/a.txt"), 1015185968);
  // A zero-length entry still gives an (empty) file with its time.
  EXPECT_EQ(scratch.Read("out/empty.txt"), "");
  // 2003-04-05 06:07:08 in Japan is 2003-04-04 21:07:08 UTC: 12146 days × 86400 gives 1049414400,
  // and adding 76028 seconds gives 1049490428.
  EXPECT_EQ(WriteTimeOf("out/empty.txt"), 1049490428);
}

/// Records what ApplyEntryTime hands to the file it opened.
class TimeRecordingFileSystem : public platform::testing::FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  struct Set {
    // Each time is optional, so a null pointer passed to SetTimes stays apart from a value.
    std::optional<platform::FileTime> creation, access, write;
  };
  std::vector<Set> sets;
  // Handed out as every wrapped file's last-access time, so it can be seen whether SetTimes passes
  // back what GetTimes read.
  platform::FileTime access_before{0x0123456789ABCDEFull};

  std::unique_ptr<platform::File> Open(std::string_view path, platform::OpenMode mode,
                                       platform::Status* status) override {
    auto inner = FaultyFileSystem::Open(path, mode, status);
    // Only files opened as kReadWriteExclusive are wrapped; every other open comes back unwrapped.
    if (!inner || mode != platform::OpenMode::kReadWriteExclusive) return inner;
    return std::make_unique<Recorder>(std::move(inner), this);
  }

 private:
  // Forwards everything to the wrapped file except SetTimes, and GetTimes swaps in the sentinel
  // access time after forwarding.
  class Recorder : public platform::File {
   public:
    Recorder(std::unique_ptr<platform::File> inner, TimeRecordingFileSystem* owner)
        : inner_(std::move(inner)), owner_(owner) {}
    int64_t Read(void* b, size_t n) override { return inner_->Read(b, n); }
    bool Write(const void* b, size_t n) override { return inner_->Write(b, n); }
    bool Seek(int64_t o, int origin) override { return inner_->Seek(o, origin); }
    int64_t Tell() override { return inner_->Tell(); }
    int64_t Size() override { return inner_->Size(); }
    bool Truncate() override { return inner_->Truncate(); }
    std::optional<platform::FileStamp> Stamp() override { return inner_->Stamp(); }
    bool GetTimes(platform::FileTime* c, platform::FileTime* a, platform::FileTime* w) override {
      if (!inner_->GetTimes(c, a, w)) return false;
      if (a) *a = owner_->access_before;
      return true;
    }
    bool SetTimes(const platform::FileTime* c, const platform::FileTime* a,
                  const platform::FileTime* w) override {
      auto opt = [](const platform::FileTime* t) {
        return t ? std::optional(*t) : std::optional<platform::FileTime>();
      };
      // Only recorded, never forwarded, so the times on disk stay as they were while success is
      // reported.
      owner_->sets.push_back({opt(c), opt(a), opt(w)});
      return true;
    }

   private:
    std::unique_ptr<platform::File> inner_;
    TimeRecordingFileSystem* owner_;
  };
};

TEST_F(ArchiverTimeTest, CreationAndLastWriteGetTheTimeAndLastAccessIsKept) {
  TimeRecordingFileSystem recording(platform::Current().fs);
  // While with_recording lives, the archiver's file access goes through recording, as the recorded
  // sets below show.
  platform::ScopedServices with_recording({&recording, nullptr, nullptr, nullptr, nullptr});
  scratch.Write("f.txt", "x");
  // ApplyEntryTime needs no open archive, so an empty archive path serves.
  TZlibArchiver archiver("");
  // Month is 0-based, so 2 means March: 2002-03-04 05:06:08 local, the same moment as the earlier
  // case.
  archiver.ApplyEntryTime(scratch.Path("f.txt"), TEntryTime{2002, 2, 4, 5, 6, 8});
  // 2002-03-03 20:06:08 UTC in 100-ns ticks since 1601.
  const platform::FileTime utc{126596595680000000ull};
  // Exactly one SetTimes call reached the file.
  ASSERT_EQ(recording.sets.size(), 1u);
  EXPECT_EQ(recording.sets[0].creation, utc);
  EXPECT_EQ(recording.sets[0].write, utc);
  // The last-access time written back is the sentinel from GetTimes, so it is kept as read.
  EXPECT_EQ(recording.sets[0].access, recording.access_before);
}

TEST_F(ArchiverTimeTest, TimesThatDoNotConvertLeaveTheFileAlone) {
  TimeRecordingFileSystem recording(platform::Current().fs);
  platform::ScopedServices with_recording({&recording, nullptr, nullptr, nullptr, nullptr});
  // A stored date with month 0 and one with day 0.
  orvpack::DosDateTime month_zero{static_cast<uint16_t>((22 << 9) | (0 << 5) | 4), 0};
  orvpack::DosDateTime day_zero{static_cast<uint16_t>((22 << 9) | (3 << 5) | 0), 0};
  TZlibArchiver archiver(WritePackage(
      Package({Entry("m.txt", "m", 8, month_zero), Entry("d.txt", "d", 8, day_zero)})));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 1);
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), -1);
  // Both files are still written with their contents.
  EXPECT_EQ(scratch.Read("out/m.txt"), "m");
  EXPECT_EQ(scratch.Read("out/d.txt"), "d");
  // For neither file did a SetTimes call reach the recorder.
  EXPECT_TRUE(recording.sets.empty());
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(ArchiverTimeTest, CrcMismatchIsReportedAfterTheWholeFileWasWritten) {
  ZipEntry bad = Entry("data.bin", std::string(100000, 'c'), 8,
                       orvpack::ToDosDateTime(2002, 3, 4, 5, 6, 8));
  // Flipping the low bit ensures the stored CRC cannot match the data.
  bad.crc = orvpack::Crc32(bad.data) ^ 1;
  std::string package = WritePackage(Package({bad, Entry("next.txt", "n")}));
  TZlibArchiver archiver(package);
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  // 0 means failure: the mismatch is found only when the entry is finished.
  EXPECT_EQ(archiver.ExtractNext(name, Dest()), 0);
  // The mismatch is reported as kCloseFailed naming the package, the one box shown.
  EXPECT_EQ(Shown(), Strings({Text(texts::kCloseFailed, package)}));
  // The whole contents were written before the error.
  EXPECT_EQ(scratch.Read("out/data.bin"), bad.data);
  // The written file still got its stored time.
  EXPECT_EQ(WriteTimeOf("out/data.bin"), 1015185968);
  // The run stopped at that entry, with the archive still open.
  EXPECT_EQ(archiver.EntryIndex, 0);
  // The following entry was never written.
  EXPECT_EQ(scratch.Read("out/next.txt"), "<missing>");
  // True, because the failed step left the archive open.
  EXPECT_TRUE(archiver.CloseArchive());
}

}  // namespace
}  // namespace czarchive::testing
