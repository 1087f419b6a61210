/*
 * Drives BuildPackage through the fixtures' Sources, which lay out a stub, a character folder, a
 * setup file and pre-extraction files in a scratch folder. The written package is read back with
 * EntriesOf and ReadPackageEntry. The tests cover entry order, compression, contents, times,
 * byte-for-byte repeatability, refused names, mismatches in the pre-extraction list and inputs
 * that cannot be read. One test reads the ZIP's end record directly to see where its offsets count
 * from.
 */
#include "tools/build.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "tools/test_support.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;

// Reads a little-endian 32-bit value, the order ZIP stores them in: bytes 01 02 00 00 at 'at' give
// 0x0201 = 513. The loop starts at the highest byte, so each shift makes room for the next lower
// one.
uint32_t Read32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(Build, LaysOutCharacterFilesThenSetupThenPreExtractionFiles) {
  Sources sources;
  std::string package = sources.Build();
  ASSERT_FALSE(package.empty());

  EXPECT_TRUE(package.starts_with("MZ-installer-stub"));
  std::vector<PackageEntry> entries = EntriesOf(sources.dir.Path("out.exe"));
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{
                                  "AB/",
                                  "AB/CD-01/",
                                  "AB/CD-01/AB-CD-01.orv",
                                  "AB/CD-01/empty/",
                                  "AB/CD-01/surface0.txt",
                                  std::string("AB/CD-01/") + kFaceSjis,
                                  "$preextractdir$/_$$$setting$$$_.ini",
                                  "$preextractdir$/dropfig.ex_",
                                  "$preextractdir$/license.txt",
                                  "$preextractdir$/readme.txt",
                              }));
  for (const PackageEntry& e : entries) {
    // Method 8 is deflate. Flags 0 leaves every general-purpose bit clear, including the bit that
    // marks a name as UTF-8.
    EXPECT_EQ(e.method, 8) << e.name;  // folders too
    EXPECT_EQ(e.flags, 0) << e.name;
  }
  // Offsets count from the ZIP's first byte: the first entry sits at 0.
  uint32_t directory_size = Read32(package, package.size() - 22 + 12);
  // With no archive comment, the end-of-central-directory record is the last 22 bytes. Its fields
  // at 12 and 16 hold the directory's size and offset, so the directory starts that many bytes
  // before the record.
  uint32_t directory_offset = Read32(package, package.size() - 22 + 16);
  size_t directory_at = package.size() - 22 - directory_size;
  // Subtracting the stub's length shows that the offset counts from the ZIP's own start, not from
  // the start of the file.
  EXPECT_EQ(directory_offset, directory_at - std::string("MZ-installer-stub").size());
  // Offset 42 in a central directory header holds the local header's offset, so a 0 for the first
  // entry confirms the same base.
  EXPECT_EQ(Read32(package, directory_at + 42), 0u);
}

TEST(Build, StoresTheFilesContentsAndTheSetupFileUnchanged) {
  Sources sources;
  ASSERT_FALSE(sources.Build().empty());
  std::string path = sources.dir.Path("out.exe");
  std::vector<PackageEntry> entries = EntriesOf(path);
  std::string contents;
  // The indices follow the order checked in the first test: 4 is surface0.txt, 6 is the setup
  // entry, 7 is dropfig.ex_.
  ASSERT_TRUE(ReadPackageEntry(path, entries[4], contents));
  EXPECT_EQ(contents, std::string(3000, 's'));
  ASSERT_TRUE(ReadPackageEntry(path, entries[6], contents));
  EXPECT_EQ(contents, sources.dir.Read("setup.ini"));
  ASSERT_TRUE(ReadPackageEntry(path, entries[7], contents));
  EXPECT_EQ(contents, "MZ-uninstaller");
}

TEST(Build, OrdersNamesByteWiseAtEachLevelWithAFolderBeforeItsContents) {
  Sources sources;
  // Replaces the character folder with names chosen to test ordering: 'B' (0x42) sorts before '_'
  // (0x5F), which sorts before 'a' (0x61), and 'Y' sorts before 'z'.
  std::filesystem::remove_all(sources.dir.Native("files"));
  for (const char* rel : {"files/a.txt", "files/a/z", "files/a/Y", "files/_x", "files/B"})
    sources.dir.Write(rel, "x");
  // The pre-extraction list is empty, so the setup entry is the only one after the files.
  sources.SetSetup({"[options]", "InstallMode=1", "[preextractlist]"});
  ASSERT_FALSE(sources.Build().empty());
  // "a" sorts before "a.txt" as a name, although "a/" would sort after it
  // as a path.
  EXPECT_EQ(NamesOf(EntriesOf(sources.dir.Path("out.exe"))),
            (std::vector<std::string>{"B", "_x", "a/", "a/Y", "a/z", "a.txt",
                                      "$preextractdir$/_$$$setting$$$_.ini"}));
}

TEST(Build, DatesEntriesWithTheLocalLastWriteTime) {
  Sources sources;
  // Half a second past an odd second shows both the dropped fraction and the two-second step of a
  // DOS time.
  sources.SetLocalTime("files/AB/CD-01/surface0.txt", {2003, 7, 14, 9, 30, 13, 500});
  sources.SetLocalTime("files/AB/CD-01/AB-CD-01.orv", {2001, 2, 3, 4, 5, 6, 0});
  // The face file is dated through its native UTF-8 name, while the package stores it under its
  // Shift-JIS name.
  sources.SetLocalTime(std::string("files/AB/CD-01/") + kFaceUtf8, {1999, 1, 1, 0, 0, 0, 0});
  sources.SetLocalTime("pre/dropfig.ex_", {2002, 12, 24, 18, 0, 0, 0});
  ASSERT_FALSE(sources.Build().empty());
  std::vector<PackageEntry> e = EntriesOf(sources.dir.Path("out.exe"));
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[4].time, ToDosDateTime(2003, 7, 14, 9, 30, 12));  // odd second rounded down
  EXPECT_EQ(e[2].time, ToDosDateTime(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(e[7].time, ToDosDateTime(2002, 12, 24, 18, 0, 0));
  // A folder takes the newest time below it.
  EXPECT_EQ(e[0].time, ToDosDateTime(2003, 7, 14, 9, 30, 12));
  // Both folders above the character's files take surface0.txt's 2003 time, the newest of 2003,
  // 2001 and 1999; the 2002 pre-extraction file lies outside them.
  EXPECT_EQ(e[1].time, ToDosDateTime(2003, 7, 14, 9, 30, 12));
  // Entry 3 is "AB/CD-01/empty/", which has nothing below it.
  EXPECT_EQ(e[3].time, DosDateTime{});  // an empty folder: the default
}

TEST(Build, SameInputsGiveTheSameBytes) {
  // Two copies of the sources in different folders, made at different
  // moments, with the same file times.
  Sources one, two;
  // Rewriting one file in the second copy gives it a different real write time, until SetAllTimes
  // sets every time to one value.
  two.dir.Write("files/AB/CD-01/surface0.txt", std::string(3000, 's'));
  for (const Sources* s : {&one, &two}) s->SetAllTimes({2005, 5, 5, 5, 5, 5, 0});
  std::string first = one.Build();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(one.Build(), first);
  // A repeated build and a build from another folder must both match, so neither the folder's path
  // nor the moment of the build reaches the package.
  EXPECT_EQ(two.Build(), first);
}

TEST(Build, RefusesNamesTheInstallerOrWindowsWouldNotTake) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"files/...", "refuses this name"},
      {"files/AB/..  ", "refuses this name"},
      {"files/AB/x:y.txt", "refuses this name"},
      {"files/AB/what?.txt", "Windows file names cannot hold"},
      {"files/AB/a|b.txt", "Windows file names cannot hold"},
      {"files/AB/tab\there", "Windows file names cannot hold"},
      // No exact code in Shift-JIS: named with '?' in its place, never left
      // out, never read under that name.
      {"files/AB/\xf0\x9f\x98\x80.txt", "Shift-JIS cannot hold exactly"},
      {"files/AB/..\xc2\xa5x", "Shift-JIS cannot hold exactly"},
      {"files/AB/a\\b.txt", "no Windows file can have"},
  };
  // Each case starts from fresh sources plus one bad file. It must end with no output file and an
  // error whose text holds the expected phrase; on failure the first finding is printed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Sources sources;
    sources.dir.Write(c.file, "x");
    Findings findings;
    EXPECT_EQ(sources.Build(&findings), "");
    EXPECT_EQ(sources.dir.Read("out.exe"), "<missing>");
    ASSERT_TRUE(HasError(findings));
    bool named = false;
    for (const Finding& f : findings)
      named |= f.severity == Severity::kError && f.text.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << FormatFinding(findings[0]);
  }
}

TEST(Build, StoresEveryListedItemUnderItsOwnNameAndWarnsAboutMismatches) {
  Sources sources;
  std::vector<std::string> lines = GoodSetupLines();
  // A listed item given in another letter case still finds its file; an
  // unlisted --pre file is left out; an item without a file is left out.
  EditLine(lines, "item1=", "item1=$PreExtractDir$\\LICENSE.TXT");
  EditLine(lines, "item2=", "item2=$preextractdir$\\missing.txt");
  sources.SetSetup(lines);
  Findings findings;
  ASSERT_FALSE(sources.Build(&findings).empty());
  std::vector<std::string> names = NamesOf(EntriesOf(sources.dir.Path("out.exe")));
  // Six character-folder entries, the setup file and two pre-extraction files. readme.txt is not
  // listed and missing.txt has no file, so both are left out.
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[7], "$preextractdir$/dropfig.ex_");
  EXPECT_EQ(names[8], "$PreExtractDir$/LICENSE.TXT");
  // Exactly two findings, both warnings: the item without a file comes first, then the unlisted
  // --pre file.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(FormatFinding(findings[0]),
            "warning: [preextractlist] item2: no --pre file is named \"missing.txt\"; it is left "
            "out, and the installer will stop at start-up");
  EXPECT_EQ(findings[1].severity, Severity::kWarning);
  EXPECT_NE(findings[1].subject.find("readme.txt"), std::string::npos);
  EXPECT_NE(findings[1].text.find("not on [preextractlist]"), std::string::npos);
}

TEST(Build, ReportsInputsThatCannotBeRead) {
  struct Case {
    const char* what;
    void (*spoil)(BuildRequest&);
  } cases[] = {
      {"stub", [](BuildRequest& r) { r.stub += "-gone"; }},
      {"setup", [](BuildRequest& r) { r.setup += "-gone"; }},
      {"files", [](BuildRequest& r) { r.files += "-gone"; }},
      {"output", [](BuildRequest& r) { r.output = r.files + "\\no-such-folder\\out.exe"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sources sources;
    BuildRequest request = sources.Request();
    // Each spoil changes one path. The output case points into a folder that does not exist, so
    // only the final write fails.
    c.spoil(request);
    Findings findings;
    EXPECT_FALSE(BuildPackage(request, findings));
    EXPECT_TRUE(HasError(findings));
  }
}

}  // namespace
}  // namespace orvpack
