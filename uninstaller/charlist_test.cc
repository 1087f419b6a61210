// The search for records and the list items: depth, names, the .orv rule,
// the item texts and their order, and the items' record paths.
#include "uninstaller/charlist.h"

#include "uninstaller/test_support.h"

namespace uninstaller {
namespace {

using testing::Record;

class CharacterListTest : public testing::UninstallerTest {};

TEST_F(CharacterListTest, RecordsAreFoundExactlyTwoLevelsDownInAnyLetterCase) {
  Record r;
  auto at = [&](const std::string& rel, const std::string& app) {
    r.app_name = app;
    WriteRecord(rel, r);
  };
  at("Host", "level0");
  at("Host/A", "level1");
  at("Host/A/B", "level2");
  at("Host/A/B/C", "level3");
  at("Host/A/B/C/D", "level4");
  // Upper-case name two levels down.
  scratch_.Write("Host/X/Y/UINSTALL.INI", "[options]\r\nAppName=upper\r\nVendor=AB\r\nType=CD-01\r\n");
  scratch_.Write("Host/X/Y/AB-CD-01.orv", "");
  // A folder named like a record is not a record.
  std::filesystem::create_directories(scratch_.Native("Host/P/Q/uinstall.ini"));
  Scan();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"level2(AB-CD-01)", "upper(AB-CD-01)"}));
  EXPECT_EQ(characters_.RecordPath(0), scratch_.Path("Host/A/B/uinstall.ini"));
  EXPECT_EQ(characters_.RecordPath(1), scratch_.Path("Host/X/Y/UINSTALL.INI"));
}

TEST_F(CharacterListTest, LinksAndNamesFromTheSystemThatLeadElsewhereAreNotSearched) {
  // A real record, one reached through a linked vendor folder, and one
  // below a folder whose name the ANSI listing would give as "..\Host".
  Record r;
  WriteRecord("Host/AB/CD-01", r);
  Record elsewhere;
  elsewhere.vendor = "XY";
  WriteRecord("elsewhere/XY/CD-01", elsewhere);
  std::filesystem::create_directory_symlink(scratch_.Native("elsewhere/XY"),
                                            scratch_.Native("Host/XY"));
  Record yen;
  yen.vendor = "YN";
  WriteRecord("Host/..\xc2\xa5Host/CD-01", yen);
  Scan();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Sample(AB-CD-01)"}));
  for (const std::string& listed : fs_.listed)
    EXPECT_EQ(listed.find(scratch_.Path("Host/XY")), std::string::npos) << listed;
}

TEST_F(CharacterListTest, ThirdLevelIsListedButNotEntered) {
  WriteRecord("Host/A/B/C/D", Record{});
  Scan();
  EXPECT_TRUE(list_.texts().empty());
  const std::vector<std::string> expected = {
      scratch_.Path("Host/"), scratch_.Path("Host/A/"), scratch_.Path("Host/A/B/"),
      scratch_.Path("Host/A/B/C/")};
  EXPECT_EQ(fs_.listed, expected);
}

TEST_F(CharacterListTest, OrvRuleAndEmptyKeys) {
  Record removed_orv;
  removed_orv.app_name = "gone";
  WriteRecord("Host/AB/CD-01", removed_orv, /*orv=*/false);
  Record empty;
  empty.vendor = empty.type = empty.app_name = "";
  WriteRecord("Host/E/F", empty);  // writes "-.orv"
  ASSERT_TRUE(Exists("Host/E/F/-.orv"));
  Scan();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"(-)"}));
}

TEST_F(CharacterListTest, ItemsAreSortedByTextWhateverTheOrderFound) {
  const struct {
    const char* rel;
    const char* app;
    const char* vendor;
  } records[] = {
      {"Host/Z1/T", "zeta", "Z1"},
      {"Host/A1/T", "Alpha", "A1"},
      {"Host/A2/T", "alpha", "A0"},
      {"Host/M1/T", "Mu", "M1"},
      {"Host/B9/T", "alpha", "B9"},  // same name as another: told apart by the codes
  };
  for (const auto& r : records) {
    Record record;
    record.app_name = r.app;
    record.vendor = r.vendor;
    record.type = "T";
    WriteRecord(r.rel, record);
  }
  Scan();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"alpha(A0-T)", "Alpha(A1-T)", "alpha(B9-T)",
                                               "Mu(M1-T)", "zeta(Z1-T)"}));
  // Each item holds the path of its own record.
  for (int index = 0; index < 5; ++index) {
    SelectProfile(characters_.RecordPath(index), "options");
    EXPECT_EQ(list_.CharacterText(index),
              ProfileReadStr("AppName", "") + "(" + ProfileReadStr("Vendor", "") + "-T)");
  }
}

TEST_F(CharacterListTest, ItemTextIsCutTo1023Bytes) {
  const std::string long_name(1100, 'n');
  EXPECT_EQ(CharacterItemText(long_name, "V", "T"), long_name.substr(0, 1023));
  EXPECT_EQ(CharacterItemText(std::string(1018, 'n'), "V", "T"), std::string(1018, 'n') + "(V-T)");
  EXPECT_EQ(CharacterItemText(std::string(1019, 'n'), "V", "T"), std::string(1019, 'n') + "(V-T");
}

TEST_F(CharacterListTest, SelectionDeletionAndForgottenPaths) {
  for (const char* vendor : {"A", "B", "C"}) {
    Record record;
    record.vendor = vendor;
    WriteRecord(std::string("Host/") + vendor + "/T", record);
  }
  Scan();
  ASSERT_EQ(characters_.Count(), 3);
  EXPECT_EQ(characters_.Selected(), -1);  // caret, but nothing selected
  list_.Select(1);
  EXPECT_EQ(characters_.Selected(), 1);
  characters_.Remove(1);
  EXPECT_EQ(characters_.Count(), 2);
  EXPECT_EQ(characters_.Selected(), -1);
  EXPECT_EQ(characters_.RecordPath(1), scratch_.Path("Host/C/T/uinstall.ini"));
  EXPECT_EQ(characters_.RecordPath(0), scratch_.Path("Host/A/T/uinstall.ini"));
  EXPECT_EQ(characters_.RecordPath(2), "");  // out of range
  // Forgotten paths leave the items without one.
  characters_.ForgetRecords();
  EXPECT_EQ(characters_.RecordPath(0), "");
  EXPECT_EQ(characters_.Count(), 2);
}

/// The list in memory, refusing one text as a list box short of memory
/// refuses an item.
class RefusingListView : public TMemoryListView {
 public:
  int AddCharacter(std::string_view text) override {
    return text == refused ? -1 : TMemoryListView::AddCharacter(text);
  }
  std::string refused;
};

TEST(CharacterListStateTest, EachPathStaysBesideItsItem) {
  RefusingListView view;
  view.refused = "b";
  TCharacterList list(view);
  for (const char* name : {"c", "b", "a", "d"}) list.Add(name, std::string(name) + ".ini");
  ASSERT_EQ(view.texts(), (std::vector<std::string>{"a", "c", "d"}));
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(list.RecordPath(index), view.CharacterText(index) + ".ini") << index;
  EXPECT_EQ(list.RecordPath(3), "");  // the refused one left none behind
  view.Select(1);
  list.Remove(list.Selected());
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.RecordPath(0), "a.ini");
  EXPECT_EQ(list.RecordPath(1), "d.ini");
  EXPECT_EQ(list.Selected(), -1);
}

}  // namespace
}  // namespace uninstaller
