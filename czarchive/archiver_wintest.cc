// The archive reader over the real Win32 backend under Wine: file times as
// the system converts them, the read-only replacement as the system refuses
// it, and Shift-JIS names through the ANSI calls. Everything here goes
// through the platform boundary; packages are made with the ZIP writer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "czarchive/cp932.h"
#include "czarchive/czarchive.h"
#include "czarchive/texts.h"
#include "myutils/MyUtils.h"
#include "platform/platform.h"
#include "platform/testing/fakes.h"
#include "tools/zipwriter.h"

namespace {

using platform::FileTime;

/// A fresh folder in the temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    platform::System& system = *platform::Current().system;
    std::string base = system.TempPath() + "orvela-archiver-" + IntToHexStr(system.TickCount(), 8);
    for (int i = 0; i < 100; ++i) {
      path_ = base + "-" + IntToDec(i);
      if (MakeDir(path_)) break;
    }
    EXPECT_TRUE(IsDirectory(path_)) << path_;
    path_ += "\\";
  }
  ~TempFolder() { RemoveTree(StripTrailingSlash(path_)); }

  /// The folder, ending with a backslash, followed by rel.
  std::string Path(const std::string& rel = "") const { return path_ + rel; }

  void Write(const std::string& rel, const std::string& bytes) const {
    auto file = platform::Current().fs->Open(Path(rel), platform::OpenMode::kCreateAlways);
    ASSERT_TRUE(file && file->Write(bytes.data(), bytes.size())) << Path(rel);
  }
  std::string Read(const std::string& rel) const {
    auto file = platform::Current().fs->Open(Path(rel), platform::OpenMode::kReadShared);
    if (!file) return "<missing>";
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    if (!bytes.empty() && file->Read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
      return "<unreadable>";
    return bytes;
  }

 private:
  static void RemoveTree(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    platform::Current().fs->ListDirectory(
        folder, [&](const platform::DirEntry& e) { entries.push_back(e); });
    for (const auto& e : entries) {
      std::string path = folder + "\\" + e.name;
      if (e.attributes & platform::kAttrDirectory)
        RemoveTree(path);
      else
        DeleteFileAny(path);
    }
    RemoveDirAny(folder);
  }

  std::string path_;
};

using orvpack::Entry;

/// Ticks of a calendar time taken as UTC, counted here without the system.
uint64_t Ticks(int year, int month, int day, int hour, int minute, int second) {
  auto days_from_civil = [](int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;  // days since 1970-01-01
  };
  int64_t seconds = (days_from_civil(year, month, day) + 134774) * 86400 + hour * 3600 +
                    minute * 60 + second;  // 134774 days from 1601 to 1970
  return static_cast<uint64_t>(seconds) * 10000000u;
}

class ArchiverOnWin32 : public ::testing::Test {
 protected:
  std::string WritePackage(const std::vector<orvpack::ZipEntry>& entries,
                           std::string stub = "", orvpack::ZipOptions options = {}) {
    orvpack::AppendZip(stub, entries, options);
    folder.Write("package.exe", stub);
    return folder.Path("package.exe");
  }

  TempFolder folder;
  platform::testing::RecordingUserInterface ui;
  platform::ScopedServices services{{nullptr, nullptr, &ui, nullptr, nullptr}};
};

TEST_F(ArchiverOnWin32, CreationAndLastWriteAreTheStoredLocalTimeInUtc) {
  // 2002-03-04 05:06:08 local time.
  std::string package = WritePackage(
      {Entry("a.txt", "a", orvpack::ToDosDateTime(2002, 3, 4, 5, 6, 8)),
       Entry("empty.txt", "", orvpack::ToDosDateTime(2002, 3, 4, 5, 6, 8))},
      "MZ stub");
  TZlibArchiver archiver(package);
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, folder.Path("out\\")), 1);
  EXPECT_EQ(archiver.ExtractNext(name, folder.Path("out\\")), -1);
  EXPECT_TRUE(ui.shown.empty());

  std::optional<FileTime> utc = platform::Current().system->LocalToUtc({2002, 3, 4, 5, 6, 8, 0});
  ASSERT_TRUE(utc);
  // Whatever the zone, UTC lies a whole number of quarter hours away from
  // the local time, at most 14 hours.
  int64_t bias = static_cast<int64_t>(Ticks(2002, 3, 4, 5, 6, 8)) - static_cast<int64_t>(utc->ticks);
  EXPECT_EQ(bias % (15 * 60 * 10000000LL), 0);
  EXPECT_LE(bias < 0 ? -bias : bias, 14 * 3600 * 10000000LL);

  for (const char* rel : {"out\\a.txt", "out\\empty.txt"}) {
    SCOPED_TRACE(rel);
    auto file = platform::Current().fs->Open(folder.Path(rel), platform::OpenMode::kReadShared);
    ASSERT_TRUE(file);
    FileTime creation, access, write;
    ASSERT_TRUE(file->GetTimes(&creation, &access, &write));
    EXPECT_EQ(creation, *utc);
    EXPECT_EQ(write, *utc);
    EXPECT_NE(access, *utc) << "the last access time is not taken from the entry";
  }
}

TEST_F(ArchiverOnWin32, ReadOnlyFileInTheWayIsReplaced) {
  ASSERT_TRUE(MakeDir(folder.Path("out")));
  folder.Write("out\\readme.txt", "old contents");
  ASSERT_EQ(platform::Current().fs->SetAttributes(folder.Path("out\\readme.txt"),
                                                  platform::kAttrReadOnly),
            platform::Status::kOk);
  TZlibArchiver archiver(WritePackage({Entry("readme.txt", "new")}));
  ASSERT_EQ(archiver.OpenArchive(), 1u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, folder.Path("out\\")), -1);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(folder.Read("out\\readme.txt"), "new");
}

TEST_F(ArchiverOnWin32, ShiftJisNamesWithSecondByte0x5C) {
  // ソ/表 and the setup file, looked up in another case.
  TZlibArchiver archiver(WritePackage(
      {Entry("\x83\x5c/\x95\x5c", "kanji"), Entry("$preextractdir$/_$$$setting$$$_.ini", "[options]")}));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, folder.Path("out\\")), 1);
  EXPECT_TRUE(archiver.CloseArchive());
  EXPECT_EQ(folder.Read("out\\\x83\x5c\\\x95\x5c"), "kanji");

  archiver.SetUseFolders(false);
  EXPECT_TRUE(archiver.ExtractNamed("$PREEXTRACTDIR$\\_$$$SETTING$$$_.INI", folder.Path("work\\")));
  EXPECT_EQ(folder.Read("work\\_$$$setting$$$_.ini"), "[options]");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ArchiverOnWin32, NamesLeadingOutOfTheFolderAreRefused) {
  for (const char* bad : {"..\\evil.txt", "C:evil.txt", "\\evil.txt", "a.txt:stream"}) {
    SCOPED_TRACE(bad);
    ui.shown.clear();
    TZlibArchiver archiver(WritePackage({Entry("good.txt", "good"), Entry(bad, "evil")}));
    EXPECT_EQ(archiver.OpenArchive(), 0u);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, std::string(czarchive::texts::kUnsafeName) + bad);
    EXPECT_FALSE(IsDirectory(folder.Path("out")));
    EXPECT_EQ(folder.Read("evil.txt"), "<missing>");
  }
}

TEST_F(ArchiverOnWin32, Zip64BehindAStubWithUtf8Names) {
  // As `zip -fz` writes it, appended unchanged (offsets from the ZIP's own
  // start); テスト.txt flagged as UTF-8 is written under its Shift-JIS name.
  orvpack::ZipEntry utf8 = Entry("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt", "test");
  utf8.flags = 0x800;
  orvpack::ZipOptions options;
  options.zip64 = true;
  TZlibArchiver archiver(WritePackage({utf8, Entry("$preextractdir$/_$$$setting$$$_.ini", "[options]")},
                                      std::string(0x10E00, 'S'), options));
  ASSERT_EQ(archiver.OpenArchive(), 2u);
  std::string name;
  EXPECT_EQ(archiver.ExtractNext(name, folder.Path("out\\")), 1);
  EXPECT_EQ(name, "\x83\x65\x83\x58\x83\x67.txt");
  EXPECT_TRUE(archiver.CloseArchive());
  EXPECT_EQ(folder.Read("out\\\x83\x65\x83\x58\x83\x67.txt"), "test");
  EXPECT_TRUE(ui.shown.empty());
}

TEST(Cp932OnWin32, TheTableDecodesEveryDoubleByteCodeAsTheSystemDoes) {
  // The system's own conversion of code page 932 (the test runs with it as
  // the ANSI code page) against the table the reader converts names with.
  platform::System& system = *platform::Current().system;
  int differences = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      std::optional<std::u16string> ours = czarchive::Cp932ToUtf16(code);
      if (!ours) continue;  // the system's stand-in for "no character" differs
      if (system.AnsiToWide(code) != *ours) {
        ADD_FAILURE() << std::hex << lead << trail;
        if (++differences > 10) return;
      }
      // Where a character has two codes, the system picks the same one.
      std::optional<std::string> back = czarchive::Utf16ToCp932(*ours);
      if (back && system.WideToAnsi(*ours) != *back) {
        ADD_FAILURE() << "encoding of " << std::hex << lead << trail;
        if (++differences > 10) return;
      }
    }
  }
}

}  // namespace
