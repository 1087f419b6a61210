// A removal after a killed install of the same character: the killed run's
// copies and additions go first, then the character as its record says, and
// nothing of it is left for a later install to bring back.
#include "uninstaller/settle.h"

#include "czarchive/entrycheck.h"
#include "myutils/MyUtils.h"
#include "myutils/journal.h"
#include "myutils/texts.h"
#include "uninstaller/removal.h"
#include "uninstaller/test_support.h"

namespace uninstaller {
namespace {

using testing::Record;

class SettleTest : public testing::UninstallerTest {
 protected:
  static constexpr const char* kToken = "0badc0de";

  SettleTest() { shell_.local_app_data = scratch_.Path("AppData"); }

  std::string Journal() { return JournalPath(scratch_.Path("Host/"), "AB", "CD-01"); }

  /// Version 1 of AB-CD-01 installed, and an update of it killed partway:
  /// a.txt replaced (its old one set aside), new.txt added, a new folder.
  void InstallAndKillAnUpdate() {
    Record r;
    r.items = {"AB\\CD-01\\AB-CD-01.orv", "AB\\CD-01\\a.txt"};
    WriteRecord("Host/AB/CD-01", r);
    scratch_.Write("Host/AB/CD-01/a.txt", "a2");
    scratch_.Write("Host/AB/CD-01/" + SetAsideName("a.txt", kToken), "a1");
    scratch_.Write("Host/AB/CD-01/new.txt", "new2");
    scratch_.Write("Host/AB/CD-01/extra/x.txt", "x2");
    scratch_.Write("Host/dropfig.exe", "MZ");
    const std::string text = std::string(kJournalHeader) + "owner " +
                             JournalOwner(scratch_.Path("Host/"), "AB", "CD-01") + "\r\nrun " +
                             kToken + "\r\nroot 0 " + scratch_.Path("Host") +
                             "\r\naside 0 AB\\CD-01\r\nfile 0 AB/CD-01/new.txt\r\n"
                             "folder 0 AB\\CD-01\\extra\r\n";
    MakeDirTree(FileDirNoSlash(Journal()));
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(Journal(), platform::OpenMode::kCreateAlways);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(text.data(), text.size()));
    file.reset();
    Scan();
    ASSERT_EQ(characters_.Count(), 1);
  }
};

TEST_F(SettleTest, TheRemovalDiscardsTheKilledRunThenRemovesTheCharacter) {
  InstallAndKillAnUpdate();
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("Host/AB"));
  EXPECT_FALSE(platform::Current().fs->Attributes(Journal()));
  // A later install of the character finds nothing to bring back.
  EXPECT_TRUE(SettleKilledInstall(scratch_.Path("Host/"),
                                  scratch_.Path("Host/AB/CD-01/uinstall.ini"), "AB", "CD-01"));
  EXPECT_FALSE(Exists("Host/AB"));
}

TEST_F(SettleTest, ARemovalWhileAnInstallOfTheCharacterRunsTouchesNothing) {
  InstallAndKillAnUpdate();
  std::unique_ptr<platform::File> held =
      platform::Current().fs->Open(Journal(), platform::OpenMode::kHoldExclusive);
  ASSERT_TRUE(held);
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kIncomplete);
  EXPECT_EQ(Shown(), std::vector<std::string>{myutils::texts::kJournalInUse});
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_TRUE(Exists("Host/AB/CD-01/" + SetAsideName("a.txt", kToken)));
  EXPECT_TRUE(Exists("Host/AB/CD-01/new.txt"));
}

TEST_F(SettleTest, NoJournalNoFolderMade) {
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv"};
  WriteRecord("Host/AB/CD-01", r);
  Scan();
  EXPECT_EQ(RemoveCharacter(context_, characters_, 0), TRemovalResult::kRemoved);
  EXPECT_FALSE(Exists("AppData/OrvelaDesk"));
}

}  // namespace
}  // namespace uninstaller
