#include "tools/zipwriter.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "tests/scratch.h"

namespace orvpack {
namespace {

using testing_support::ScratchDir;

/// One entry as minizip sees it.
struct ReadEntry {
  std::string name;
  std::string data;  // empty when the entry could not be opened for reading
  unz_file_info info{};
  int close_result = UNZ_OK;  // unzCloseCurrentFile: reports a CRC mismatch
};

/// Every entry of a ZIP file in central-directory order, read with minizip.
/// Returns false when minizip cannot open the file.
bool ReadWithMinizip(const std::string& native_path, std::vector<ReadEntry>& out) {
  unzFile zip = unzOpen(native_path.c_str());
  if (!zip) return false;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    ReadEntry e;
    char name[1024];
    unzGetCurrentFileInfo(zip, &e.info, name, sizeof name, nullptr, 0, nullptr, 0);
    e.name = name;
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
      char buffer[4096];
      int n;
      while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) e.data.append(buffer, n);
      if (n < 0) e.close_result = n;
      int closed = unzCloseCurrentFile(zip);
      if (e.close_result == UNZ_OK) e.close_result = closed;
    }
    out.push_back(std::move(e));
  }
  unzClose(zip);
  return true;
}

/// Bytes that deflate cannot shrink, from a fixed seed.
std::string Noise(size_t n, uint32_t seed = 12345) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

uint32_t Read32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}


std::vector<ZipEntry> SampleEntries() {
  std::vector<ZipEntry> entries;
  entries.push_back(Entry("a/", "", 8, ToDosDateTime(2002, 7, 14, 9, 30, 12)));
  entries.push_back(Entry("a/text.txt", std::string(5000, 'x') + "end", 8,
                          ToDosDateTime(2010, 2, 28, 23, 59, 58)));
  entries.push_back(Entry("a/noise.bin", Noise(70000)));
  entries.push_back(Entry("stored.dat", "stored as is", 0, ToDosDateTime(1999, 12, 31, 0, 0, 0)));
  entries.push_back(Entry("empty.txt", ""));
  // A Shift-JIS name whose second byte is a backslash (表 = 95 5C).
  entries.push_back(Entry("\x95\x5c/\x83\x65\x83\x58\x83\x67.txt", "sjis"));
  return entries;
}

TEST(ZipWriter, MinizipReadsBackEveryEntryInOrder) {
  ScratchDir dir;
  std::vector<ZipEntry> entries = SampleEntries();
  std::string zip;
  AppendZip(zip, entries);
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("t.zip", zip).string(), got));

  ASSERT_EQ(got.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(got[i].name, entries[i].name);
    EXPECT_EQ(got[i].data, entries[i].data);
    EXPECT_EQ(got[i].close_result, UNZ_OK);
    EXPECT_EQ(got[i].info.compression_method, entries[i].method);
    EXPECT_EQ(got[i].info.flag, 0u);
    EXPECT_EQ(got[i].info.version_needed, 20u);
    EXPECT_EQ(got[i].info.size_file_extra, 0u);
    EXPECT_EQ(got[i].info.dosDate,
              (uLong{entries[i].time.date} << 16) | entries[i].time.time);
    EXPECT_EQ(got[i].info.crc, Crc32(entries[i].data));
    EXPECT_EQ(got[i].info.uncompressed_size, entries[i].data.size());
    // MS-DOS attributes: the folder bit on folder entries, nothing on files.
    const bool folder = entries[i].name.back() == '/';
    EXPECT_EQ(got[i].info.external_fa, folder ? 0x10u : 0u);
  }
  // Compressible data really is deflated.
  EXPECT_LT(got[1].info.compressed_size, 100u);
}

TEST(ZipWriter, DosTimesReadBackAsCalendarTimes) {
  ScratchDir dir;
  std::string zip;
  AppendZip(zip, {Entry("t", "x", 8, ToDosDateTime(2024, 12, 31, 23, 59, 59))});
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("t.zip", zip).string(), got));
  ASSERT_EQ(got.size(), 1u);
  const tm_unz& t = got[0].info.tmu_date;
  EXPECT_EQ(t.tm_year, 2024u);
  EXPECT_EQ(t.tm_mon, 11u);  // minizip counts months from 0
  EXPECT_EQ(t.tm_mday, 31u);
  EXPECT_EQ(t.tm_hour, 23u);
  EXPECT_EQ(t.tm_min, 59u);
  EXPECT_EQ(t.tm_sec, 58u);  // DOS times hold even seconds only
}

TEST(ZipWriter, DosDateTimeFields) {
  EXPECT_EQ(ToDosDateTime(2000, 1, 1, 0, 0, 0), DosDateTime{});
  EXPECT_EQ(ToDosDateTime(1980, 1, 1, 0, 0, 1), (DosDateTime{0x0021, 0}));
  EXPECT_EQ(ToDosDateTime(2107, 12, 31, 23, 59, 58), (DosDateTime{0xFF9F, 0xBF7D}));
}

TEST(ZipWriter, SameInputGivesSameBytes) {
  std::string first = "MZstub", second = "MZstub";
  AppendZip(first, SampleEntries());
  AppendZip(second, SampleEntries());
  EXPECT_EQ(first, second);
}

TEST(ZipWriter, StubInFrontReadsWithEitherOffsetConvention) {
  const std::string stub = "MZ" + Noise(3000, 7);
  for (bool from_file_start : {false, true}) {
    SCOPED_TRACE(from_file_start ? "offsets from the file start" : "offsets from the ZIP");
    ScratchDir dir;
    std::string package = stub;
    AppendZip(package, SampleEntries(), {.offsets_from_file_start = from_file_start});
    EXPECT_EQ(package.compare(0, stub.size(), stub), 0);

    // The end record's directory offset says which convention was used.
    uint32_t directory_offset = Read32(package, package.size() - 22 + 16);
    uint32_t directory_size = Read32(package, package.size() - 22 + 12);
    size_t directory_at = package.size() - 22 - directory_size;
    EXPECT_EQ(directory_offset, from_file_start ? directory_at : directory_at - stub.size());
    // The first entry's local header offset, in the first directory record.
    EXPECT_EQ(Read32(package, directory_at + 42), from_file_start ? stub.size() : 0u);

    std::vector<ReadEntry> got;
    ASSERT_TRUE(ReadWithMinizip(dir.Write("p.exe", package).string(), got));
    ASSERT_EQ(got.size(), SampleEntries().size());
    EXPECT_EQ(got[2].data, SampleEntries()[2].data);
  }
}

TEST(ZipWriter, Zip64RecordsReadBackWithMinizip) {
  ScratchDir dir;
  std::string zip;
  AppendZip(zip, SampleEntries(), {.zip64 = true});
  // End record: the directory's offset says "see the ZIP64 end record",
  // which sits right before its locator, and the locator right before the
  // end record. The first local header keeps its sizes in the extra field.
  const size_t end = zip.size() - 22;
  EXPECT_EQ(Read32(zip, end + 16), 0xFFFFFFFFu);
  EXPECT_EQ(Read32(zip, end - 20), 0x07064b50u);
  EXPECT_EQ(Read32(zip, end - 20 + 8), end - 20 - 56);  // the record's offset
  EXPECT_EQ(Read32(zip, end - 20 - 56), 0x06064b50u);
  EXPECT_EQ(Read32(zip, end - 20 - 56 + 24), SampleEntries().size());
  EXPECT_EQ(Read32(zip, 18), 0xFFFFFFFFu);
  EXPECT_EQ(Read32(zip, 30 + SampleEntries()[0].name.size()) & 0xFFFF, 0x0001u);

  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("z.zip", zip).string(), got));
  ASSERT_EQ(got.size(), SampleEntries().size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i].name);
    EXPECT_TRUE(got[i].data == SampleEntries()[i].data);
    EXPECT_EQ(got[i].close_result, UNZ_OK);
    EXPECT_EQ(got[i].info.version_needed, 45u);
    EXPECT_EQ(got[i].info.uncompressed_size, SampleEntries()[i].data.size());
  }
}

TEST(ZipWriter, Zip64EndRecordsCountMoreThan65535Entries) {
  ScratchDir dir;
  std::vector<ZipEntry> entries(65537, Entry("e", "", 0));
  entries.back() = Entry("last", "the last one", 0);
  std::string zip;
  AppendZip(zip, entries, {.zip64_end = true});
  EXPECT_EQ(Read32(zip, zip.size() - 22 + 8), 0xFFFFFFFFu);  // both counts 0xFFFF
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("many.zip", zip).string(), got));
  ASSERT_EQ(got.size(), entries.size());
  EXPECT_EQ(got.back().data, "the last one");
  EXPECT_EQ(got.back().info.size_file_extra, 0u);  // the entries stay classic
}

TEST(ZipWriter, GivenCrcIsStoredAndMinizipReportsTheMismatchAtClose) {
  ScratchDir dir;
  std::string zip;
  ZipEntry bad = Entry("bad.txt", "contents");
  bad.crc = Crc32(bad.data) ^ 1;
  AppendZip(zip, {bad});
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("t.zip", zip).string(), got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].info.crc, *bad.crc);
  EXPECT_EQ(got[0].data, "contents");
  EXPECT_EQ(got[0].close_result, UNZ_CRCERROR);
}

TEST(ZipWriter, FlagsAndUnknownMethodsAreStoredAsGiven) {
  ScratchDir dir;
  std::string zip;
  ZipEntry encrypted = Entry("secret.txt", "not really encrypted");
  encrypted.flags = 0x0001;
  ZipEntry bzip2 = Entry("other.bin", "RAW-PAYLOAD", 12);
  AppendZip(zip, {encrypted, bzip2});
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("t.zip", zip).string(), got));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].info.flag, 1u);
  EXPECT_EQ(got[1].info.compression_method, 12u);
  EXPECT_EQ(got[1].info.compressed_size, 11u);
  EXPECT_NE(zip.find("other.binRAW-PAYLOAD"), std::string::npos);
}

TEST(ZipWriter, EmptyArchiveIsJustAnEndRecord) {
  ScratchDir dir;
  // minizip never looks for the end record at the file's very first byte,
  // so a bare 22-byte archive does not open; behind a stub it does.
  std::string zip = "MZ";
  AppendZip(zip, {});
  EXPECT_EQ(zip.size(), 2u + 22u);
  std::vector<ReadEntry> got;
  ASSERT_TRUE(ReadWithMinizip(dir.Write("t.zip", zip).string(), got));
  EXPECT_TRUE(got.empty());
}

TEST(ZipWriter, FitsClassicZipRejectsTooManyEntries) {
  EXPECT_TRUE(FitsClassicZip(std::vector<ZipEntry>(0xFFFF)));
  EXPECT_FALSE(FitsClassicZip(std::vector<ZipEntry>(0x10000)));
  EXPECT_FALSE(FitsClassicZip({}, 0xFFFFFFF0u));
}

}  // namespace
}  // namespace orvpack
