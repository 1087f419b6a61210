// The removal of one character, on a real scratch install folder.
#include "uninstaller/removal.h"

#include <sys/stat.h>

#include <algorithm>

#include "uninstaller/containment.h"
#include "uninstaller/ownership.h"
#include "uninstaller/test_support.h"
#include "uninstaller/texts.h"

namespace uninstaller {
namespace {

namespace fs = std::filesystem;
using platform::Status;
using platform::testing::Op;
using testing::HostMessage;
using testing::Record;

// Each test works in a scratch folder holding a Host tree. Install puts one record in place and
// selects it. Calls and LastPosition read back the logged file-system calls, so a test can check
// the order of steps as well as what is left. ExpectRemovedMessages checks the whole success path:
// one question to the host, one notice, and the closing message.
class RemovalTest : public testing::UninstallerTest {
 protected:
  /// Writes the record at Host/V/T, lists it and selects it.
  void Install(const Record& record) {
    // The record lies two levels below Host. For any Version other than exactly "0", the base
    // folder its items resolve against is Host itself.
    WriteRecord("Host/" + record.vendor + "/" + record.type, record);
    Scan();
    // Every test then passes index 0, so exactly one listed character is required. An ASSERT in a
    // helper returns only from Install; the test goes on and fails at its own checks.
    ASSERT_EQ(characters_.Count(), 1);
    list_.Select(0);
  }
  /// The file-system calls made so far of one kind, the scratch folder cut
  /// from their paths.
  std::vector<std::string> Calls() const {
    // Cutting the scratch root lets expectations be written as "Unlink Host\\AB\\..." wherever the
    // scratch folder was made. Only the first occurrence of the root in each call is cut.
    const std::string root = scratch_.Path();
    std::vector<std::string> calls;
    for (std::string call : fs_.calls) {
      if (size_t at = call.find(root); at != std::string::npos) call.erase(at, root.size());
      calls.push_back(call);
    }
    return calls;
  }
  /// Where the last such call stands among them.
  size_t LastPosition(const std::string& call) const {
    std::vector<std::string> calls = Calls();
    auto at = std::find(calls.rbegin(), calls.rend(), call);
    return at == calls.rend() ? calls.size() : calls.size() - 1 - (at - calls.rbegin());
  }
  // The host must have received exactly two messages, in this order: the question whether the
  // character runs, then the notice that it was uninstalled. The last message shown must be
  // kRemoved with OK and the information icon.
  void ExpectRemovedMessages(const Record& r) {
    EXPECT_EQ(host_.received,
              (std::vector<HostMessage>{{WM_CHARACTER_RUNNING, r.vendor, r.type},
                                        {WM_CHARACTER_UNINSTALLED, r.vendor, r.type}}));
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back().text, texts::kRemoved);
    EXPECT_EQ(ui_.shown.back().flags, platform::kMbOk | platform::kMbIconInformation);
  }
};

TEST(BaseFolderTest, VersionZeroMeansTheRecordFoldersParentAnythingElseItsGrandparent) {
  const std::string record = "C:\\Apps\\Host\\V\\T\\uinstall.ini";
  const struct {
    const char* version;
    const char* base;
  } cases[] = {
      {"0", "C:\\Apps\\Host\\V\\"},   {"1", "C:\\Apps\\Host\\"}, {"00", "C:\\Apps\\Host\\"},
      {"", "C:\\Apps\\Host\\"},       {" 0", "C:\\Apps\\Host\\"},
  };
  // Streaming the version labels the failing case.
  for (const auto& c : cases) EXPECT_EQ(BaseFolderOf(record, c.version), c.base) << c.version;
}

TEST_F(RemovalTest, ItemsResolveAgainstTheBaseFolderOfTheVersion) {
  const struct {
    const char* version;
    const char* deleted;
    const char* kept;
  } cases[] = {
      {"0", "Host/V/x/f.txt", "Host/x/f.txt"},
      {"<none>", "Host/V/x/f.txt", "Host/x/f.txt"},
      {"1", "Host/x/f.txt", "Host/V/x/f.txt"},
      {"00", "Host/x/f.txt", "Host/V/x/f.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    scratch_.Write("Host/x/f.txt", "");
    scratch_.Write("Host/V/x/f.txt", "");
    Record r;
    r.vendor = "V";
    r.type = "T";
    r.version = c.version;
    r.items = {"x\\f.txt"};
    Install(r);
    EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
    EXPECT_FALSE(Exists(c.deleted));
    EXPECT_TRUE(Exists(c.kept));
    // A successful removal leaves Host in place, along with the file of the other candidate.
    // Removing it whole lets the next case write and scan a fresh tree.
    fs::remove_all(scratch_.Native("Host"));
  }
}

// An item directly in the base folder is kept, unchanged, and named in the closing message, while
// the character's own folder still goes.
TEST_F(RemovalTest, FilesDirectlyInTheHostsFolderAreTheHostsAndStay) {
  // A record seeded with the host application's own files (an older
  // installer let a package's setup file add items).
  scratch_.Write("Host/OrvelaDesk.exe", "host");
  scratch_.Write("Host/AB/CD-01/f.txt", "");
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv", "OrvelaDesk.exe", "AB\\CD-01\\f.txt"};
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_EQ(scratch_.Read("Host/OrvelaDesk.exe"), "host");
  EXPECT_FALSE(Exists("Host/AB"));
  // The closing text is kRemoved, then kKeptForOthers, then each kept path in full, all joined by
  // CRLF, as RemoveCharacter builds it.
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string(texts::kRemoved) + "\r\n" +
                                               texts::kKeptForOthers + "\r\n" +
                                               scratch_.Path("Host/") + "OrvelaDesk.exe"}));
}

// With no items the loop does nothing and nothing fails. The .exa sweep of the data folder still
// runs, and the record is deleted. Files without the .exa extension in the data folder stay.
TEST_F(RemovalTest, EmptyInstalledFileSectionStillCompletesTheRemoval) {
  Record r;  // Version 1, no items
  scratch_.Write("Host/AB/CD-01/dat/old.exa", "");
  scratch_.Write("Host/AB/CD-01/dat/keep.txt", "");
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_FALSE(Exists("Host/AB/CD-01/dat/old.exa"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/dat/keep.txt"));
  EXPECT_EQ(characters_.Count(), 0);
  ExpectRemovedMessages(r);
  // Nothing was kept, so the closing message is kRemoved alone.
  EXPECT_EQ(Shown(), (std::vector<std::string>{texts::kRemoved}));
}

TEST_F(RemovalTest, EverythingListedGoesWithTheEmptiedFolders) {
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv", "AB\\CD-01\\dat\\", "AB\\CD-01\\dat\\a.hp2",
             "AB\\CD-01\\dat\\a.hp2",  // listed twice: passed over the second time
             "AB\\CD-01\\dat\\sub\\b.txt"};
  scratch_.Write("Host/AB/CD-01/dat/a.hp2", "");
  scratch_.Write("Host/AB/CD-01/dat/sub/b.txt", "");
  scratch_.Write("Host/other.txt", "");
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB"));
  EXPECT_TRUE(Exists("Host/other.txt"));
  const std::vector<std::string> calls = Calls();
  // The second listing of a.hp2 finds the file already gone. FileExistsAt guards the delete, so it
  // is unlinked exactly once and is not a failure.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Unlink Host\\AB\\CD-01\\dat\\a.hp2"), 1);
  ExpectRemovedMessages(r);
  EXPECT_EQ(Shown().size(), 1u);
}

// With Version 0 the base is Host\V\. The items' last folder, dat, is removed right after the
// loop's last delete. The record goes next, then its folder T, then T's parent, which is the base
// folder V.
TEST_F(RemovalTest, FoldersGoInTheOrderOfTheExample) {
  // Version 0: the base folder is V, the record folder V\T.
  Record r;
  r.vendor = "V";
  r.type = "T";
  r.version = "0";
  r.items = {"T\\V-T.orv", "T\\dat\\", "T\\dat\\x.hp2"};
  scratch_.Write("Host/V/T/dat/x.hp2", "");
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);

  // LastPosition is used because a removal may be tried more than once on the same path. Only
  // exact call strings match.
  const size_t x_deleted = LastPosition("Unlink Host\\V\\T\\dat\\x.hp2");
  const size_t dat_removed = LastPosition("RemoveEmptyDirectory Host\\V\\T\\dat\\");
  const size_t record_deleted = LastPosition("Unlink Host\\V\\T\\uinstall.ini");
  const size_t t_removed = LastPosition("RemoveEmptyDirectory Host\\V\\T");
  const size_t base_removed = LastPosition("RemoveEmptyDirectory Host\\V");
  const size_t end = Calls().size();
  // dat right after x.hp2, when the items leave it; T after the record; the
  // base last.
  EXPECT_EQ(dat_removed, x_deleted + 1);
  EXPECT_LT(dat_removed, record_deleted);
  EXPECT_LT(record_deleted, t_removed);
  EXPECT_LT(t_removed, base_removed);
  // end is the "never called" result of LastPosition, so this checks that V was removed at all.
  EXPECT_NE(base_removed, end);
  EXPECT_FALSE(Exists("Host/V"));
  EXPECT_TRUE(Exists("Host"));
}

// f2 fails. Its error is shown, and the loop still deletes f3 to f5. all_dealt_with turns false,
// so RemoveCharacter returns before the sweep, before the record is deleted and before the host is
// notified.
TEST_F(RemovalTest, OneLockedFileKeepsTheCharacterUntilASecondAttempt) {
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv"};
  for (int n = 0; n < 6; ++n) {
    r.items.push_back("AB\\CD-01\\f" + std::to_string(n) + ".txt");
    scratch_.Write("Host/AB/CD-01/f" + std::to_string(n) + ".txt", "");
  }
  Install(r);
  const std::string locked = scratch_.Path("Host/AB/CD-01/f2.txt");
  // Refused twice: before and after its attributes are cleared.
  fs_.Fail(Op::kUnlink, locked, Status::kAccessDenied, 2);

  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);
  EXPECT_EQ(Shown(), (std::vector<std::string>{locked + texts::kDeleteFailed}));
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbOk | platform::kMbIconError);
  for (int n : {0, 1, 3, 4, 5}) EXPECT_FALSE(Exists("Host/AB/CD-01/f" + std::to_string(n) + ".txt"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/f2.txt"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_EQ(characters_.Count(), 1);
  // Only the question reached the host; the uninstalled notice comes after the point where this
  // run returned.
  EXPECT_EQ(host_.received, (std::vector<HostMessage>{{WM_CHARACTER_RUNNING, "AB", "CD-01"}}));

  // The lock is gone: the second attempt passes over what is gone already.
  ui_.shown.clear();
  host_.received.clear();
  // The files already gone fail the FileExistsAt check and are passed over without error. f2 and
  // then the record go, so the run completes.
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB"));
  ExpectRemovedMessages(r);
  EXPECT_EQ(Shown().size(), 1u);
}

// host_.running names the character as vendor-type, so the host answers non-zero. RemoveCharacter
// returns kRunning before settling, reading items or sweeping, so even the .exa file in dat stays.
TEST_F(RemovalTest, RunningCharacterIsLeftUntouched) {
  Record r;
  r.items = {"AB\\CD-01\\f.txt"};
  scratch_.Write("Host/AB/CD-01/f.txt", "");
  scratch_.Write("Host/AB/CD-01/dat/x.exa", "");
  Install(r);
  host_.running = {"AB-CD-01"};
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRunning);
  // The message starts with AppName(vendor-type); "Sample" is the AppName the default Record
  // carries.
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("Sample(AB-CD-01)") +
                                               texts::kCharacterRunning}));
  EXPECT_TRUE(Exists("Host/AB/CD-01/f.txt"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/dat/x.exa"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_EQ(characters_.Count(), 1);
  EXPECT_EQ(host_.received.size(), 1u);
}

// The sweep matches the .exa extension in any letter case (top.EXA goes) but not as an inner part
// of a name (x.exa.bak stays). It only deletes files, so the folder deeper stays. It covers only
// the data folder, so other/w.exa stays.
TEST_F(RemovalTest, ExaFilesGoAtAnyDepthWhileEverythingElseStays) {
  Record r;
  scratch_.Write("Host/AB/CD-01/dat/top.EXA", "");
  scratch_.Write("Host/AB/CD-01/dat/sub/x.exa", "");
  scratch_.Write("Host/AB/CD-01/dat/sub/y.txt", "");
  scratch_.Write("Host/AB/CD-01/dat/sub/deeper/z.exa", "");
  scratch_.Write("Host/AB/CD-01/dat/sub/x.exa.bak", "");
  scratch_.Write("Host/AB/CD-01/other/w.exa", "");  // not in the data folder
  chmod(scratch_.Native("Host/AB/CD-01/dat/sub/x.exa").c_str(), 0444);
  chmod(scratch_.Native("Host/AB/CD-01/dat/sub/y.txt").c_str(), 0444);
  // A read-only x.exa inside a read-only folder has to be made writable before it can be deleted.
  chmod(scratch_.Native("Host/AB/CD-01/dat/sub").c_str(), 0555);
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  for (const char* gone : {"dat/top.EXA", "dat/sub/x.exa", "dat/sub/deeper/z.exa"})
    EXPECT_FALSE(Exists(std::string("Host/AB/CD-01/") + gone)) << gone;
  for (const char* kept : {"dat/sub/y.txt", "dat/sub/x.exa.bak", "dat/sub/deeper", "other/w.exa"})
    EXPECT_TRUE(Exists(std::string("Host/AB/CD-01/") + kept)) << kept;
  // Every entry met lost its read-only attribute.
  EXPECT_EQ(IsDirectory(scratch_.Path("Host/AB/CD-01/dat/sub")), true);
  // The folder and y.txt are met but not deleted, and their read-only attribute is still cleared.
  EXPECT_EQ(*fs_.Attributes(scratch_.Path("Host/AB/CD-01/dat/sub")) & platform::kAttrReadOnly, 0u);
  EXPECT_EQ(*fs_.Attributes(scratch_.Path("Host/AB/CD-01/dat/sub/y.txt")), platform::kAttrNormal);
}

// Each d<n> folder holds one item and is emptied by its delete, so it is removed when the loop
// moves on to the next folder.
TEST_F(RemovalTest, MoreThan300FoldersAreAllTried) {
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv"};
  for (int n = 0; n < 401; ++n) {
    const std::string folder = "AB/CD-01/d" + std::to_string(n);
    r.items.push_back("AB\\CD-01\\d" + std::to_string(n) + "\\f.txt");
    scratch_.Write("Host/" + folder + "/f.txt", "");
  }
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  // 401 d<n> folders plus AB\CD-01, the folder of the .orv item, which is also the record's
  // folder.
  EXPECT_EQ(context_.folders.Count(), 402u);  // and the record's own folder
  EXPECT_EQ(context_.folders.Capacity(), 500u);  // 300, then 400 at 300 and 500 at 400
  EXPECT_FALSE(Exists("Host/AB"));
}

// Add keeps the folder part of each path and compares bytes exactly. "C:\A\x" is therefore a new
// entry beside "C:\a", while "C:\b\" falls on the folder already added from "C:\b\y".
TEST_F(RemovalTest, FolderListKeepsFirstAppearancesByteForByte) {
  TFolderList folders;
  for (const char* path : {"C:\\a\\x", "C:\\b\\y", "C:\\a\\z", "C:\\A\\x", "C:\\b\\"})
    folders.Add(path);
  EXPECT_EQ(folders.Count(), 3u);  // C:\a, C:\b, C:\A
  EXPECT_EQ(folders.Capacity(), 300u);
  folders.Clear();
  EXPECT_EQ(folders.Count(), 0u);
  folders.Add("C:\\a\\x");
  EXPECT_EQ(folders.Count(), 1u);  // forgotten, so listed again
}

// A name that leaves the base folder gets false from ItemNamesNoFile, so no row has both flags
// set. A device name counts even with an extension or a trailing space (con.txt, lpt9 .log); COM10
// and console.txt do not.
TEST(ItemLeavesBaseTest, NamesThatLeadOutOfTheBaseFolderAndNamesOfNoFile) {
  const struct {
    const char* item;
    bool leaves;
    bool names_no_file;
  } cases[] = {
      {"AB\\CD\\file.txt", false, false},
      {"AB\\CD\\dat\\", false, false},
      {"a..b\\c.txt", false, false},
      {"\x95\x5c\\x.txt", false, false},        // 表: its second byte is a backslash
      {"\x95\x5c..\\x.txt", false, true},    // "表.." is "表" to Windows
      {"..\\outside.txt", true, false},
      {"AB\\..\\..\\outside.txt", true, false},
      {"AB/../../outside.txt", true, false},
      {"AB\\..", true, false},
      {"AB\\...\\x", true, false},
      {"AB\\.. \\x", true, false},
      {"\\Windows\\x.dll", true, false},
      {"/etc/passwd", true, false},
      {"\\\\server\\share\\x", true, false},
      {"C:\\Windows\\x.dll", true, false},
      {"C:x.dll", true, false},
      {"AB\\file.txt:stream", true, false},
      {"AB\\\x95", true, false},                // a lead byte with nothing behind it
      {"COM1", false, true},
      {"AB\\con.txt", false, true},
      {"AB\\nul\\x.txt", false, true},
      {"AB\\lpt9 .log", false, true},
      {"AB\\COM10", false, false},              // near miss: no device
      {"AB\\console.txt", false, false},
      {"AB\\x.txt.", false, true},             // Windows would open "x.txt"
      {".\\x", false, true},
      {"AB\\x \\y.txt", false, true},
      {"..\\COM1", true, false},               // leaving comes first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemLeavesBase(c.item), c.leaves) << c.item;
    EXPECT_EQ(ItemNamesNoFile(c.item), c.names_no_file) << c.item;
  }
}

TEST(PathKeyTest, NamesWindowsTakesForOneShareAKey) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\Host\\V\\common\\voice.dll", "c:\\host\\v\\COMMON\\Voice.DLL", true},
      {"C:\\Host\\V\\common\\", "C:\\Host\\V\\common", true},
      {"C:/Host/V/x", "C:\\Host\\V\\x", true},
      {"C:\\Host\\\x82\x81", "C:\\Host\\\x82\x60", true},  // full-width a and A
      {"C:\\Host\\V\\x1", "C:\\Host\\V\\x2", false},
      // 表 ends in 0x5C: not a separator to drop.
      {"C:\\Host\\\x95\x5c", "C:\\Host\\\x95", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PathKey(c.a) == PathKey(c.b), c.same) << c.a << " " << c.b;
}

// Each refused item is named with its text exactly as the record wrote it, appended to the base
// folder, and in list order. The allowed item f.txt is still deleted. Any refusal keeps the record
// and the list entry and skips the notice to the host.
TEST_F(RemovalTest, ItemsLeadingOutAreNamedAndLeftWhileTheRestGoesAndTheRecordStays) {
  scratch_.Write("outside.txt", "keep");
  scratch_.Write("Host/outside.txt", "keep");
  scratch_.Write("Host/AB/CD-01/f.txt", "");
  Record r;
  r.items = {"..\\outside.txt", "AB\\..\\..\\outside.txt", "\\outside.txt", "C:outside.txt",
             "AB\\CD-01\\f.txt", "AB\\CD-01\\AB-CD-01.orv"};
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);
  const std::string base = scratch_.Path("Host/");
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         base + "..\\outside.txt" + texts::kOutsideRefused,
                         base + "AB\\..\\..\\outside.txt" + texts::kOutsideRefused,
                         base + "\\outside.txt" + texts::kOutsideRefused,
                         base + "C:outside.txt" + texts::kOutsideRefused,
                     }));
  EXPECT_EQ(scratch_.Read("outside.txt"), "keep");
  EXPECT_EQ(scratch_.Read("Host/outside.txt"), "keep");
  // What the record may name went; the record, and the character, stay.
  EXPECT_FALSE(Exists("Host/AB/CD-01/f.txt"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_EQ(characters_.Count(), 1);
  EXPECT_EQ(host_.received, (std::vector<HostMessage>{{WM_CHARACTER_RUNNING, "AB", "CD-01"}}));
}

// via is a link inside the character's own folder, so every item whose folder runs through it
// fails guard.Plain. So does dat\link\. The first run then stops before the sweep.
TEST_F(RemovalTest, LinksOutOfTheCharactersFoldersAreNeverFollowed) {
  scratch_.Write("elsewhere/keep.exa", "keep");
  scratch_.Write("elsewhere/f.txt", "keep");
  scratch_.Write("elsewhere/ro.exa", "keep");
  chmod(scratch_.Native("elsewhere/ro.exa").c_str(), 0444);
  fs::create_directories(scratch_.Native("elsewhere/empty"));
  scratch_.Write("Host/AB/CD-01/dat/own.exa", "");
  fs::create_directory_symlink(scratch_.Native("elsewhere"),
                               scratch_.Native("Host/AB/CD-01/dat/link"));
  fs::create_symlink(scratch_.Native("elsewhere/keep.exa"),
                     scratch_.Native("Host/AB/CD-01/dat/file-link.exa"));
  fs::create_directory_symlink(scratch_.Native("elsewhere"), scratch_.Native("Host/AB/CD-01/via"));
  Record r;
  r.items = {"AB\\CD-01\\via\\f.txt", "AB\\CD-01\\via\\empty\\", "AB\\CD-01\\dat\\link\\"};
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);

  const std::string base = scratch_.Path("Host/");
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         base + "AB\\CD-01\\via\\f.txt" + texts::kOutsideRefused,
                         base + "AB\\CD-01\\via\\empty\\" + texts::kOutsideRefused,
                         base + "AB\\CD-01\\dat\\link\\" + texts::kOutsideRefused,
                     }));
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));

  // Without the refused items, the sweep below the data folder runs and
  // still passes the links by.
  WriteRecord("Host/AB/CD-01", Record{});
  ui_.shown.clear();
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB/CD-01/dat/own.exa"));
  for (const char* kept : {"elsewhere/keep.exa", "elsewhere/f.txt", "elsewhere/ro.exa",
                           "elsewhere/empty", "Host/AB/CD-01/dat/link", "Host/AB/CD-01/via"})
    EXPECT_TRUE(Exists(kept)) << kept;
  // Not even an attribute changed behind a link.
  EXPECT_EQ(*fs_.Attributes(scratch_.Path("elsewhere/ro.exa")) & platform::kAttrReadOnly,
            platform::kAttrReadOnly);
}

// dat itself is a link, so guard.Plain(data_folder) is false and the sweep is skipped. A skipped
// sweep does not count as a failure, so the removal still completes.
TEST_F(RemovalTest, LinkedDataFolderIsNotSwept) {
  scratch_.Write("elsewhere/keep.exa", "keep");
  fs::create_directories(scratch_.Native("Host/AB/CD-01"));
  fs::create_directory_symlink(scratch_.Native("elsewhere"), scratch_.Native("Host/AB/CD-01/dat"));
  Install(Record{});
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_TRUE(Exists("elsewhere/keep.exa"));
}

TEST_F(RemovalTest, NamesFromTheSystemNeverLeadTheSweepOut) {
  // What other programs may leave in a data folder. U+00A5 has no exact
  // code: the ANSI listing of a Japanese system gives it as a backslash, and
  // "..¥..¥..¥..¥outside" would become a path four levels up. A backslash,
  // a colon or a wildcard in a Linux name, and a name of dots, would
  // splice into a path in their own ways.
  const std::string yen = "\xc2\xa5";
  const std::string dat = "Host/AB/CD-01/dat/";
  scratch_.Write("outside/victim.exa", "keep");
  scratch_.Write("Host/AB/outside/victim.exa", "keep");
  for (const std::string& crafted :
       {".." + yen + ".." + yen + ".." + yen + ".." + yen + "outside", ".." + yen + "dat",
        "." + yen + ".." + yen + "dat", std::string("..\\..\\..\\..\\outside"),
        std::string("C:outside"), std::string("..."), std::string("*"), std::string("?")}) {
    SCOPED_TRACE(crafted);
    scratch_.Write(dat + crafted + "/stranger.exa", "keep");
  }
  scratch_.Write(dat + "own/mine.exa", "");
  Install(Record{});
  // Clearing the log after Install makes only the listings done during RemoveCharacter count.
  fs_.listed.clear();  // what the search for records listed
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists(dat + "own/mine.exa"));
  EXPECT_EQ(scratch_.Read("outside/victim.exa"), "keep");
  EXPECT_EQ(scratch_.Read("Host/AB/outside/victim.exa"), "keep");
  // The yen names and the drive-relative name stay where they were written, under dat: the sweep
  // entered none of them.
  EXPECT_EQ(scratch_.Read(dat + ".." + yen + "dat/stranger.exa"), "keep");
  EXPECT_EQ(scratch_.Read(dat + "C:outside/stranger.exa"), "keep");
  // Only the data folder and the folders plainly below it were listed: the
  // data folder twice, once by the search for the other characters'
  // records, which lists the third level without entering it.
  size_t swept = 0;
  for (const std::string& listed : fs_.listed) {
    if (listed.find("/dat") != std::string::npos || listed.find("\\dat") != std::string::npos) {
      EXPECT_TRUE(listed == scratch_.Path(dat) || listed == scratch_.Path(dat + "own/"))
          << listed;
      ++swept;
    }
  }
  // Three listings: dat twice, as the comment above explains, and own/ once. None of the folders
  // named by the entries of crafted was listed.
  EXPECT_EQ(swept, 3u);
}

TEST_F(RemovalTest, ABaseFolderReachedThroughALinkIsRefused) {
  // Version 0 resolves the items against the vendor folder. Were it a link,
  // they would be deleted wherever it points.
  scratch_.Write("elsewhere/T/f.txt", "keep");
  Record r;
  r.vendor = "V";
  r.type = "T";
  r.version = "0";
  r.items = {"T\\f.txt"};
  WriteRecord("Host/V/T", r);
  Scan();
  ASSERT_EQ(characters_.Count(), 1);
  // The renames leave elsewhere\T holding both f.txt and the record, so an item would resolve onto
  // a real file if it were followed.
  fs::rename(scratch_.Native("Host/V/T"), scratch_.Native("elsewhere/T/rec"));
  fs::remove_all(scratch_.Native("Host/V"));
  fs::create_directory_symlink(scratch_.Native("elsewhere"), scratch_.Native("Host/V"));
  fs::rename(scratch_.Native("elsewhere/T/rec/uinstall.ini"), scratch_.Native("elsewhere/T/uinstall.ini"));
  list_.Select(0);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);
  EXPECT_EQ(Shown(), (std::vector<std::string>{scratch_.Path("Host/V/") + texts::kOutsideRefused}));
  EXPECT_EQ(scratch_.Read("elsewhere/T/f.txt"), "keep");
  EXPECT_TRUE(Exists("elsewhere/T/uinstall.ini"));
}

// Another character's record claims two items in other letter cases and claims a folder. Its own
// record file, its f.txt and the file directly in Host are kept as well. Kept paths are listed in
// the order of the items; mine.dll and the character's own folder go.
TEST_F(RemovalTest, WhatOtherCharactersAndTheUninstallerNeedIsKeptAndNamed) {
  // Another character of the same vendor, installed beside; its record
  // names the shared files in its own letter case, and its .orv is gone
  // (it stopped half-way): it is installed all the same.
  Record other;
  other.type = "EF-02";
  other.items = {"ab\\COMMON\\VOICE.DLL", "AB\\common\\sub\\", "AB\\EF-02\\f.txt"};
  WriteRecord("Host/AB/EF-02", other, /*orv=*/false);
  scratch_.Write("Host/AB/EF-02/f.txt", "theirs");
  scratch_.Write("Host/AB/common/voice.dll", "shared");
  scratch_.Write("Host/AB/common/sub/.keep", "");
  // Writing and then deleting .keep leaves sub as an empty folder. It would be removable, so it
  // stays only because the other record claims it.
  std::filesystem::remove(scratch_.Native("Host/AB/common/sub/.keep"));
  scratch_.Write("Host/AB/common/mine.dll", "");
  scratch_.Write("Host/dropfig.exe", "exe");
  scratch_.Write("Host/AB/CD-01/own.txt", "");

  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv", "AB\\common\\voice.dll", "AB\\common\\mine.dll",
             "AB\\common\\sub\\",   "AB\\EF-02\\uinstall.ini",   "AB\\EF-02\\f.txt",
             "dropfig.exe",             "AB\\CD-01\\own.txt"};
  WriteRecord("Host/AB/CD-01", r);
  Scan();
  ASSERT_EQ(characters_.Count(), 1);
  list_.Select(0);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);

  EXPECT_FALSE(Exists("Host/AB/CD-01"));
  EXPECT_FALSE(Exists("Host/AB/common/mine.dll"));
  EXPECT_EQ(scratch_.Read("Host/AB/common/voice.dll"), "shared");
  EXPECT_TRUE(Exists("Host/AB/common/sub"));
  EXPECT_EQ(scratch_.Read("Host/AB/EF-02/f.txt"), "theirs");
  EXPECT_TRUE(Exists("Host/AB/EF-02/uinstall.ini"));
  EXPECT_EQ(scratch_.Read("Host/dropfig.exe"), "exe");
  const std::string base = scratch_.Path("Host/");
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string(texts::kRemoved) + "\r\n" +
                                               texts::kKeptForOthers + "\r\n" + base +
                                               "AB\\common\\voice.dll\r\n" + base +
                                               "AB\\common\\sub\\\r\n" + base +
                                               "AB\\EF-02\\uinstall.ini\r\n" + base +
                                               "AB\\EF-02\\f.txt\r\n" + base + "dropfig.exe"}));
}

// The self-listing item matches record_key despite its upper case, so the loop skips it. The
// record is then deleted under its own spelling, after b.txt, and no call ever uses the upper-case
// spelling.
TEST_F(RemovalTest, ARecordThatListsItselfGoesOnlyAfterEveryItem) {
  // As a package made by zipping an installed character installs it.
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv", "AB\\CD-01\\UINSTALL.INI", "AB\\CD-01\\a.txt",
             "AB\\CD-01\\b.txt"};
  scratch_.Write("Host/AB/CD-01/a.txt", "");
  scratch_.Write("Host/AB/CD-01/b.txt", "");
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB"));
  EXPECT_LT(LastPosition("Unlink Host\\AB\\CD-01\\b.txt"),
            LastPosition("Unlink Host\\AB\\CD-01\\uinstall.ini"));
  const std::vector<std::string> calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Unlink Host\\AB\\CD-01\\UINSTALL.INI"), 0);
  ExpectRemovedMessages(r);
}

// All items are gone, but the record resists. kIncomplete keeps the list entry, and the return
// comes before NotifyHost.
TEST_F(RemovalTest, ARecordThatCannotBeDeletedKeepsTheCharacter) {
  Install(Record{});
  fs_.Fail(Op::kUnlink, scratch_.Path("Host/AB/CD-01/uinstall.ini"), Status::kAccessDenied, 2);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);
  EXPECT_EQ(Shown(), (std::vector<std::string>{scratch_.Path("Host/AB/CD-01/uinstall.ini") +
                                               texts::kDeleteFailed}));
  EXPECT_EQ(characters_.Count(), 1);
  EXPECT_EQ(host_.received.size(), 1u);  // asked, never told
}

// ItemNamesNoFile skips these items before any file call, so they count as absent rather than
// failed and the record still goes. The sweep also passes the device names under dat, while
// own.exa is deleted.
TEST_F(RemovalTest, DeviceNamesAreNeverOpenedAndCountAsAbsent) {
  const std::string dat = "Host/AB/CD-01/dat/";
  // On Linux these are plain files; Windows would open devices.
  for (const char* name : {"COM1", "con.txt", "f.txt."}) scratch_.Write(std::string("Host/AB/CD-01/") + name, "");
  scratch_.Write(dat + "con.exa", "");
  scratch_.Write(dat + "nul/x.exa", "");
  scratch_.Write(dat + "own.exa", "");
  Record r;
  r.items = {"AB\\CD-01\\COM1", "AB\\CD-01\\con.txt", "AB\\CD-01\\nul\\x.txt",
             "AB\\CD-01\\f.txt.", "AB\\CD-01\\AB-CD-01.orv"};
  Install(r);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists(dat + "own.exa"));
  // "con." matches both con.txt and con.exa, so a single pattern covers the item and the sweep.
  for (const std::string& call : Calls()) {
    for (const char* device : {"COM1", "con.", "nul", "f.txt."})
      EXPECT_EQ(call.find(device), std::string::npos) << call;
  }
  EXPECT_FALSE(Exists("Host/AB/CD-01/uinstall.ini"));
  ExpectRemovedMessages(r);
}

// One hung window is enough for AskHost to give no value, even though the first window answers.
// The return comes before SettleKilledInstall and any deletion.
TEST_F(RemovalTest, AHostThatGivesNoAnswerStopsTheRemovalBeforeAnythingIsTouched) {
  Record r;
  r.items = {"AB\\CD-01\\f.txt", "AB\\CD-01\\AB-CD-01.orv"};
  scratch_.Write("Host/AB/CD-01/f.txt", "");
  Install(r);
  // A second host window that hangs; the first still answers.
  host_.desktop.AddHostWindow(0);
  host_.desktop.windows[1].hung = true;
  // Only the calls of this run are checked; Install's calls are dropped.
  fs_.calls.clear();
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kHostSilent);
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("Sample(AB-CD-01)") + texts::kHostSilent}));
  EXPECT_TRUE(Exists("Host/AB/CD-01/f.txt"));
  EXPECT_EQ(characters_.Count(), 1);
  // rfind with position 0 tests whether the call starts with "Unlink".
  for (const std::string& call : Calls()) EXPECT_NE(call.rfind("Unlink", 0), 0u) << call;

  // Once it answers the question, a host that hangs when told does not
  // undo the removal.
  host_.desktop.windows[1].hung = false;
  // The window answers the question with 0 (not running) and then hangs. So it is hung for the
  // UNINSTALLED notice, which the removal ignores.
  host_.desktop.windows[1].answer = [this](uint32_t) -> intptr_t {
    host_.desktop.windows[1].hung = true;
    return 0;
  };
  ui_.shown.clear();
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{texts::kRemoved}));
}

// The record is written without its .orv, and the .orv is then written in lower case. The items
// name files and folders in other cases. Both the scan and the removal must treat the different
// spellings as the same names.
TEST_F(RemovalTest, NamesThatDifferInLetterCaseAreTheSameFile) {
  // As the Wine prefix sees them: the record and the files it lists were
  // written by different hands, in different letter case.
  Record r;
  r.items = {"ab\\cd-01\\AB-CD-01.ORV", "AB\\CD-01\\DAT\\Voice.Dll", "ab\\cd-01\\dat\\"};
  scratch_.Write("Host/AB/CD-01/dat/voice.dll", "");
  WriteRecord("Host/AB/CD-01", r, /*orv=*/false);
  scratch_.Write("Host/AB/CD-01/ab-cd-01.orv", "orv");
  Scan();
  ASSERT_EQ(characters_.Count(), 1) << "the .orv file is found in any letter case";
  list_.Select(0);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB")) << "every listed file went, whatever its case";
  // The record itself was deleted, so no record remains two levels below Host.
  EXPECT_TRUE(NoRecordLeft(scratch_.Path("Host/")));
}

}  // namespace
}  // namespace uninstaller
