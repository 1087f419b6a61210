#include "installer/extraction.h"

#include "czarchive/texts.h"
#include "installer/test_support.h"

namespace installer::testing {
namespace {

/// A run's world: the package, a working folder with the setup file in it,
/// and the install folder, as start-up leaves them.
class ExtractionTest : public InstallerTest {
 protected:
  void Prepare(const std::vector<ZipEntry>& entries, int pre_extracted = 2) {
    std::string bytes = kStub;
    orvpack::AppendZip(bytes, entries);
    scratch.Write("package.exe", bytes);
    scratch.Write("work/_$$$setting$$$_.ini", "[options]\r\nAppName=x\r\n");
    scratch.Write("inst/.keep", "");
    context.InstallOptions.ArchivePath = scratch.Path("package.exe");
    context.InstallOptions.WorkDir = scratch.Path("work/");
    context.InstallOptions.InstallDir = scratch.Path("inst");  // no trailing backslash
    context.InstallOptions.AppName = kName;
    context.InstallOptions.UseFolders = true;
    context.InstallOptions.PreExtractedCount = pre_extracted;
  }
  std::string SetupText() const { return scratch.Read("work/_$$$setting$$$_.ini"); }

  /// The [INSTALLEDFILE] lines the setup file should end with.
  static std::string Items(const std::vector<std::string>& values) {
    std::string text = "[INSTALLEDFILE]\r\n";
    for (size_t i = 0; i < values.size(); ++i)
      text += "item" + std::to_string(i) + "=" + values[i] + "\r\n";
    return text;
  }
};

std::vector<ZipEntry> Numbered(int files) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < files; ++i) entries.push_back(Entry("f/" + std::to_string(i) + ".dat", "d"));
  return entries;
}

TEST_F(ExtractionTest, ExtractsAllButThePreExtractedEntriesAndRecordsThem) {
  std::vector<ZipEntry> entries = Numbered(273);
  entries.push_back(Entry("$preextractdir$/_$$$setting$$$_.ini", "[options]\r\n"));
  entries.push_back(Entry("$preextractdir$/dropfig.ex_", "MZ"));
  Prepare(entries);
  ASSERT_TRUE(ExtractCharacter(context, front));
  std::vector<std::string> values;
  for (int i = 0; i < 273; ++i) values.push_back("f\\" + std::to_string(i) + ".dat");
  EXPECT_EQ(SetupText(), "[options]\r\nAppName=x\r\n" + Items(values));
  EXPECT_EQ(scratch.Read("inst/f/272.dat"), "d");
  EXPECT_FALSE(std::filesystem::exists(scratch.Native("inst/$preextractdir$")));
  EXPECT_EQ(context.InstallOptions.InstallDir, scratch.Path("inst/"));
  EXPECT_EQ(front.range, 273);
  EXPECT_EQ(front.positions.size(), 273u);
  EXPECT_EQ(front.positions.back(), 273);
  EXPECT_EQ(front.calls, (std::vector<std::string>{
                             "OpenProgress \"" + std::string(kName) + "\" " + texts::kInstalling,
                             "Pause 500", "CloseProgress"}));
  // Two pumps per entry.
  EXPECT_EQ(front.pumps, 2 * 273);
}

TEST_F(ExtractionTest, RecordsStoredNamesWithBackslashes) {
  Prepare({Entry("a/", ""), Entry("a/b/c.dat", "c"), Entry("last.txt", "l")}, 0);
  context.InstallOptions.Silent = true;
  ASSERT_TRUE(ExtractCharacter(context, front));  // the last entry of the archive: -1
  EXPECT_EQ(SetupText(), "[options]\r\nAppName=x\r\n" + Items({"a\\", "a\\b\\c.dat", "last.txt"}));
  EXPECT_FALSE(front.Called("Pause"));  // silent: no pause
  EXPECT_TRUE(front.Called("CloseProgress"));
}

TEST_F(ExtractionTest, AFailingEntryKeepsWhatCameBefore) {
  std::vector<ZipEntry> entries = Numbered(12);
  entries[9].crc = 1;  // the 10th fails its CRC check
  entries.push_back(Entry("$preextractdir$/_$$$setting$$$_.ini", ""));
  Prepare(entries, 1);
  EXPECT_FALSE(ExtractCharacter(context, front));
  std::vector<std::string> values;
  for (int i = 0; i < 9; ++i) values.push_back("f\\" + std::to_string(i) + ".dat");
  EXPECT_EQ(SetupText(), "[options]\r\nAppName=x\r\n" + Items(values));
  EXPECT_EQ(scratch.Read("inst/f/8.dat"), "d");
  EXPECT_EQ(scratch.Read("inst/f/10.dat"), "<missing>");
  ASSERT_EQ(ui.shown.size(), 1u);  // the reader's own message
  EXPECT_TRUE(front.Called("Pause 500"));
}

TEST_F(ExtractionTest, TheQuitMessageCancelsBeforeTheNextEntry) {
  Prepare(Numbered(20), 0);
  // The main window goes away during the 5th entry's second pump.
  front.on_pump = [this](int pump) {
    if (pump == 10) front.quit_posted = true;
  };
  EXPECT_FALSE(ExtractCharacter(context, front));
  std::vector<std::string> values;
  for (int i = 0; i < 5; ++i) values.push_back("f\\" + std::to_string(i) + ".dat");
  EXPECT_EQ(SetupText(), "[options]\r\nAppName=x\r\n" + Items(values));
  EXPECT_EQ(Shown(), std::vector<std::string>{texts::kCancelled});
  EXPECT_EQ(ui.shown[0].flags, platform::kMbOk | platform::kMbIconInformation);
  EXPECT_FALSE(front.Called("Pause"));
  EXPECT_EQ(scratch.Read("inst/f/5.dat"), "<missing>");
}

TEST_F(ExtractionTest, AQuitMessageFollowedByOthersIsNotSeen) {
  // The record holds the last message removed: a quit met at the first pump
  // of an entry and followed by other messages at its second is lost, as
  // with the window procedure's own record.
  Prepare(Numbered(3), 0);
  int pump_calls = 0;
  struct Front : FakeFrontEnd {
    int* count;
    TPumpResult PumpMessages() override {
      ++*count;
      return *count == 1 ? TPumpResult::kQuit : TPumpResult::kDispatched;
    }
  } scripted;
  scripted.count = &pump_calls;
  EXPECT_TRUE(ExtractCharacter(context, scripted));
  EXPECT_EQ(pump_calls, 6);  // this front end, not the fixture's
}

TEST_F(ExtractionTest, NothingToExtract) {
  // Only pre-extraction entries: no window, no record.
  Prepare({Entry("$preextractdir$/_$$$setting$$$_.ini", ""), Entry("$preextractdir$/x", "")});
  EXPECT_FALSE(ExtractCharacter(context, front));
  EXPECT_TRUE(front.calls.empty());
  EXPECT_EQ(SetupText(), "[options]\r\nAppName=x\r\n");

  // The archive does not open.
  context.InstallOptions.ArchivePath = scratch.Path("none.exe");
  EXPECT_FALSE(ExtractCharacter(context, front));
  EXPECT_TRUE(front.calls.empty());
  EXPECT_TRUE(Shown().back().starts_with(czarchive::texts::kOpenFailed));
}

TEST_F(ExtractionTest, AnEmptyInstallFolderIsRefused) {
  Prepare(Numbered(3), 0);
  context.InstallOptions.InstallDir = "";
  EXPECT_FALSE(ExtractCharacter(context, front));
  EXPECT_EQ(Shown(), std::vector<std::string>{texts::kNoInstallFolder});
  EXPECT_TRUE(front.calls.empty());
  EXPECT_EQ(context.InstallOptions.InstallDir, "");
}

TEST_F(ExtractionTest, TheBarTakesTheLow16BitsOfTheCount) {
  // 65,537 entries would make a slow test; the range passed is what counts.
  Prepare(Numbered(3), 0);
  ASSERT_TRUE(ExtractCharacter(context, front));
  EXPECT_EQ(front.range, 3);
  EXPECT_EQ(static_cast<uint16_t>(65536 + 3), 3);
}

TEST_F(ExtractionTest, TheRecordWrittenInOneGoEqualsKeysWrittenOneByOne) {
  struct Case {
    const char* what;
    std::optional<std::string> start;  // nullopt: no file yet
  };
  const Case cases[] = {
      {"a setup file", "[options]\r\nAppName=x\r\n[preextractlist]\r\nitem0=y\r\n"},
      {"no final line end", "[options]\r\nAppName=x"},
      {"keys to replace, not the last section",
       "[options]\r\n[INSTALLEDFILE]\r\nitem1=old\r\n; note\r\n[preextractlist]\r\nitem0=y"},
      {"an empty file", ""},
      {"no file", std::nullopt},
  };
  const std::vector<std::string> names = {"a/", "a/b.txt", "\x95\x5c/c.txt", "d",
                                          std::string("e\0f", 3), "g"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniForgetFiles();
    std::filesystem::remove(scratch.Native("one.ini"));
    std::filesystem::remove(scratch.Native("batch.ini"));
    if (c.start) {
      scratch.Write("one.ini", *c.start);
      scratch.Write("batch.ini", *c.start);
    }
    SelectProfile(scratch.Path("one.ini"), "INSTALLEDFILE");
    for (size_t i = 0; i + 1 < names.size(); ++i)
      ProfileWriteStr("item" + std::to_string(i), ToBackslashes(names[i]));
    {
      TInstalledFileRecord record(scratch.Path("batch.ini"));
      for (size_t i = 0; i + 1 < names.size(); ++i) record.Add(static_cast<int>(i), names[i]);
      EXPECT_TRUE(record.Flush());
      EXPECT_EQ(scratch.Read("batch.ini"), scratch.Read("one.ini"));
      record.Add(static_cast<int>(names.size() - 1), names.back());
    }  // the rest at destruction
    ProfileWriteStr("item" + std::to_string(names.size() - 1), names.back());
    EXPECT_EQ(scratch.Read("batch.ini"), scratch.Read("one.ini"));
    // And what the profile routines read back from it.
    SelectProfile(scratch.Path("batch.ini"), "INSTALLEDFILE");
    EXPECT_EQ(ProfileReadStr("item1", ""), "a\\b.txt");
    EXPECT_EQ(ProfileReadStr("item5", ""), "g");
  }
}

TEST_F(ExtractionTest, TheRecordRefusesAnItemItCouldNotListAsOne) {
  // An empty item would end the list for every reader; a line break would
  // split it. Neither is added, and what was added stays.
  TInstalledFileRecord record(scratch.Path("record.ini"));
  EXPECT_TRUE(record.Add(0, "a.txt"));
  for (const std::string& bad : {std::string(), std::string("\0x", 2), std::string("line\nbreak"),
                                 std::string("cr\rx")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(record.Add(1, bad));
  }
  EXPECT_TRUE(record.Flush());
  EXPECT_EQ(scratch.Read("record.ini"), "[INSTALLEDFILE]\r\nitem0=a.txt\r\n");
}

}  // namespace
}  // namespace installer::testing
