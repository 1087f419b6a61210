// A failed or cancelled install leaves the install folder, the record, the
// uninstaller and the shortcut exactly as they were: the whole sequence over
// the real file system, with faults injected at chosen entries, over an empty
// install folder and over an installed earlier version.
#include "installer/rollback.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "czarchive/entrycheck.h"
#include "czarchive/texts.h"
#include "installer/sequence.h"
#include "installer/test_support.h"

namespace installer::testing {
namespace {

namespace fs = std::filesystem;
using platform::testing::FaultyFileSystem;
using platform::testing::Op;
using orvpack::DosDateTime;
using orvpack::ToDosDateTime;

/// What a tree holds, per path below its root: kind, contents, mode bits and,
/// for files, the last-write and birth times to the nanosecond.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).string();
    struct statx st {};
    statx(AT_FDCWD, entry.path().c_str(), AT_SYMLINK_NOFOLLOW,
          STATX_MODE | STATX_MTIME | STATX_BTIME, &st);
    std::string line = "mode " + std::to_string(st.stx_mode & 07777);
    if (entry.is_directory()) {
      tree[rel + "/"] = line;  // a folder's own times change with its entries
      continue;
    }
    line += " mtime " + std::to_string(st.stx_mtime.tv_sec) + "." +
            std::to_string(st.stx_mtime.tv_nsec);
    if (st.stx_mask & STATX_BTIME)
      line += " btime " + std::to_string(st.stx_btime.tv_sec) + "." +
              std::to_string(st.stx_btime.tv_nsec);
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    tree[rel] = line + " data " + bytes.str();
  }
  return tree;
}

/// Version 1 of the character and version 2, which adds a folder and files,
/// drops c.txt and changes every file (its times too).
PackageContents Version(int version) {
  const DosDateTime time = version == 1 ? ToDosDateTime(2001, 2, 3, 4, 5, 6)
                                        : ToDosDateTime(2002, 3, 4, 5, 6, 8);
  const std::string v = std::to_string(version);
  PackageContents contents;
  contents.files = {Entry("AB/", ""), Entry("AB/CD-01/", ""),
                    Entry("AB/CD-01/sub/", ""),
                    Entry("AB/CD-01/AB-CD-01.orv", "[character]\r\nv=" + v + "\r\n", time),
                    Entry("AB/CD-01/a.txt", "a" + v, time),
                    Entry("AB/CD-01/b.txt", "b" + v, time)};
  if (version == 1) {
    contents.files.push_back(Entry("AB/CD-01/c.txt", "c1", time));
    contents.files.push_back(Entry("AB/CD-01/sub/d.txt", "d1", time));
  } else {
    contents.files.insert(contents.files.begin() + 2, Entry("AB/CD-01/extra/", ""));
    contents.files.push_back(Entry("AB/CD-01/extra/x.txt", "x2", time));
    contents.files.push_back(Entry("AB/CD-01/new.txt", "new2", time));
    contents.files.push_back(Entry("AB/CD-01/sub/d.txt", "d2", time));
    contents.files.push_back(Entry("AB/CD-01/sub/e.txt", "e2", time));
  }
  SetKey(contents.setup, "Version", v);
  contents.pre = {{"dropfig.ex_", "MZ-uninstaller-" + v}};
  return contents;
}

enum class Fault { kReadError, kCrcError, kCannotCreate, kDiskFull, kCancel, kRecordNotWritten,
                   kShortcutFails };
/// The file entries of version 2 a fault strikes: its first, one in the
/// middle (read-only in version 1) and its last.
constexpr const char* kFirst = "AB/CD-01/AB-CD-01.orv";
constexpr const char* kMiddle = "AB/CD-01/b.txt";
constexpr const char* kLast = "AB/CD-01/sub/e.txt";

struct FaultCase {
  const char* label;
  Fault fault;
  const char* entry;  // the entry struck, for faults of one entry
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class RollbackTest : public InstallerTest,
                     public ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {
 protected:
  RollbackTest() { shell.write_links = true; }

  /// Installs version 1 as a person would, then makes b.txt read-only.
  void InstallVersion1() {
    UsePackage(Version(1));
    ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
    ASSERT_EQ(platform::Current().fs->SetAttributes(scratch.Path("host/AB/CD-01/b.txt"),
                                                    platform::kAttrReadOnly),
              platform::Status::kOk);
    NextRun();
  }

  std::map<std::string, std::string> World() const {
    std::map<std::string, std::string> world;
    for (const auto& [path, what] : Snapshot(scratch.Native("host"))) world["host/" + path] = what;
    for (const auto& [path, what] : Snapshot(scratch.Native("programs")))
      world["programs/" + path] = what;
    return world;
  }
};

/// The package bytes with the first data byte of `entry` made an invalid
/// deflate block type: reading it fails.
std::string WithDamagedData(const PackageContents& contents, const std::string& entry) {
  std::string bytes = contents.Bytes();
  const size_t at = bytes.find(entry);  // its local header's name comes first
  bytes[at + entry.size()] = '\xff';
  return bytes;
}

TEST_P(RollbackTest, AFailedInstallLeavesEverythingAsItWas) {
  const auto& [c, over_earlier] = GetParam();
  if (over_earlier) InstallVersion1();
  const std::map<std::string, std::string> before = World();

  PackageContents v2 = Version(2);
  FaultyFileSystem faulty(platform::Current().fs);
  const std::string target = c.entry ? scratch.Path("host/" + std::string(c.entry)) : "";
  switch (c.fault) {
    case Fault::kCrcError:
      for (ZipEntry& e : v2.files)
        if (e.name == c.entry) e.crc = 1;
      break;
    case Fault::kCannotCreate:
      faulty.Fail(Op::kOpen, target, platform::Status::kAccessDenied);
      break;
    case Fault::kDiskFull:
      faulty.Fail(Op::kWrite, target, platform::Status::kDiskFull);
      break;
    case Fault::kCancel:
      // The main window goes away during the fifth entry.
      front.on_pump = [this](int pump) {
        if (pump == 10) front.quit_posted = true;
      };
      break;
    case Fault::kRecordNotWritten:
      // A setup file without its layout keys is refused before anything is
      // written; the record itself can still fail to go into place.
      faulty.Fail(Op::kCopy, scratch.Path("host/AB/CD-01/uinstall.ini"));
      break;
    case Fault::kShortcutFails:
      shell.result = false;
      break;
    case Fault::kReadError:
      break;
  }
  UsePackage(v2);
  if (c.fault == Fault::kReadError) scratch.Write("bin/install.exe", WithDamagedData(v2, c.entry));
  platform::ScopedServices faults({&faulty, nullptr, nullptr, nullptr, nullptr});

  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown().back(), texts::kInstallFailed);
  EXPECT_EQ(World(), before);
  // The console and the silent log hear what was undone.
  EXPECT_TRUE(front.Called(std::string("Note ") + texts::kRolledBack));
  EXPECT_FALSE(front.Called(std::string("Note ") + texts::kUndoIncomplete));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RollbackTest,
    ::testing::Combine(
        ::testing::Values(FaultCase{"ReadErrorFirst", Fault::kReadError, kFirst},
                          FaultCase{"ReadErrorMiddle", Fault::kReadError, kMiddle},
                          FaultCase{"ReadErrorLast", Fault::kReadError, kLast},
                          FaultCase{"CrcErrorFirst", Fault::kCrcError, kFirst},
                          FaultCase{"CrcErrorMiddle", Fault::kCrcError, kMiddle},
                          FaultCase{"CrcErrorLast", Fault::kCrcError, kLast},
                          FaultCase{"CannotCreateFirst", Fault::kCannotCreate, kFirst},
                          FaultCase{"CannotCreateMiddle", Fault::kCannotCreate, kMiddle},
                          FaultCase{"CannotCreateLast", Fault::kCannotCreate, kLast},
                          FaultCase{"DiskFullFirst", Fault::kDiskFull, kFirst},
                          FaultCase{"DiskFullMiddle", Fault::kDiskFull, kMiddle},
                          FaultCase{"DiskFullLast", Fault::kDiskFull, kLast},
                          FaultCase{"CancelPartway", Fault::kCancel, nullptr},
                          FaultCase{"RegistrationFails", Fault::kRecordNotWritten, nullptr},
                          FaultCase{"ShortcutFails", Fault::kShortcutFails, nullptr}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) ? "OverVersion1" : "IntoEmptyFolder");
    });

class ReinstallTest : public RollbackTest {
 protected:
  /// Version 2 with its first entry damaged: an install of it fails at once,
  /// so what is left afterwards is what the recovery before it made.
  void UseVersion2FailingAtOnce() {
    PackageContents v2 = Version(2);
    for (ZipEntry& e : v2.files)
      if (e.name == kFirst) e.crc = 1;
    UsePackage(v2);
  }
  /// The note the recovery of killed runs leaves.
  bool NotedRecovery(int restored, int removed_files, int removed_folders) const {
    return front.Called(std::string("Note ") + texts::kRecovered + " (" + texts::kRestoredFiles +
                        ": " + std::to_string(restored) + ", " + texts::kRemovedFiles + ": " +
                        std::to_string(removed_files) + ", " + texts::kRemovedFolders + ": " +
                        std::to_string(removed_folders) + ")");
  }
};

TEST_F(ReinstallTest, ASuccessfulReinstallLeavesNoCopyOrJournal) {
  InstallVersion1();
  UsePackage(Version(2));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  for (const auto& [path, what] : World()) {
    EXPECT_FALSE(czarchive::IsReservedName(path)) << path;
    (void)what;
  }
  EXPECT_EQ(scratch.Read("host/AB/CD-01/b.txt"), "b2");
  EXPECT_EQ(scratch.Read("host/AB/CD-01/c.txt"), "c1");  // not version 2's: left alone
  EXPECT_EQ(scratch.Read("host/dropfig.exe"), "MZ-uninstaller-2");
  EXPECT_FALSE(front.Called("Note"));
}

TEST_F(ReinstallTest, AJournalLeftByAKilledRunIsUndoneBeforeTheNextInstall) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  // What a run killed partway leaves: a.txt replaced (the old one set
  // aside), b.txt set aside and not yet written, a new folder with a file,
  // a new file in an old folder.
  const std::string dir = scratch.Path("host/AB/CD-01");
  platform::FileSystem& files = *platform::Current().fs;
  for (const char* name : {"a.txt", "b.txt"})
    ASSERT_EQ(files.Rename(dir + "\\" + name, dir + "\\" + name + czarchive::kSetAsideSuffix),
              platform::Status::kOk);
  scratch.Write("host/AB/CD-01/a.txt", "a2-partial");
  scratch.Write("host/AB/CD-01/extra/x.txt", "x2");
  scratch.Write("host/AB/CD-01/new.txt", "new2");
  scratch.Write("host/" + JournalFileName("AB", "CD-01"),
                "orvela install journal\r\naside " + dir + "\r\nfolder " + dir +
                    "\\extra\r\nfile " + dir + "\\new.txt\r\n");
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_TRUE(NotedRecovery(2, 2, 1));
}

TEST_F(ReinstallTest, AnotherCharactersKilledRunInTheSameFolderIsUndoneToo) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  // Character EF-GH, killed while installing into the same folder: it had
  // set the shared uninstaller aside and written its own, and made its
  // character folder.
  const std::string host = scratch.Path("host");
  ASSERT_EQ(platform::Current().fs->Rename(host + "\\dropfig.exe",
                                           host + "\\dropfig.exe" + czarchive::kSetAsideSuffix),
            platform::Status::kOk);
  scratch.Write("host/dropfig.exe", "MZ-uninstaller-partial");
  scratch.Write("host/EF/GH/dat/face.hp2", "face");
  scratch.Write("host/" + JournalFileName("EF", "GH"),
                "orvela install journal\r\nfolder " + host + "\\EF\r\nfolder " + host +
                    "\\EF\\GH\r\nfolder " + host + "\\EF\\GH\\dat\r\naside " + host +
                    "\r\n");
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_TRUE(NotedRecovery(1, 1, 3));
}

TEST_F(ReinstallTest, AJournalNamesNothingOutsideTheInstallFolders) {
  InstallVersion1();
  scratch.Write("elsewhere/keep.txt", "mine");
  scratch.Write("elsewhere/old.txt", "new");
  scratch.Write("elsewhere/old.txt" + std::string(czarchive::kSetAsideSuffix), "old");
  const std::string other = scratch.Path("elsewhere");
  scratch.Write("host/" + JournalFileName("AB", "CD-01"),
                "orvela install journal\r\naside " + other + "\r\nfolder " + other +
                    "\r\nfile " + other + "\\keep.txt\r\nfolder " + scratch.Path("host") +
                    "\\AB\\..\\..\\elsewhere\r\n");
  const auto before = Snapshot(scratch.Native("elsewhere"));
  UsePackage(Version(2));
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(Snapshot(scratch.Native("elsewhere")), before);
}

TEST_F(ReinstallTest, AJournalOfASucceededRunOnlyLosesItsCopies) {
  InstallVersion1();
  const std::string dir = scratch.Path("host/AB/CD-01");
  // Killed while deleting its copies: the new files are all in place.
  scratch.Write("host/AB/CD-01/a.txt" + std::string(czarchive::kSetAsideSuffix), "a0");
  scratch.Write("host/" + JournalFileName("AB", "CD-01"),
                "orvela install journal\r\naside " + dir + "\r\ndone " + scratch.Path("host") +
                    "\r\n");
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a1");
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/a.txt" +
                                         std::string(czarchive::kSetAsideSuffix))));
  EXPECT_FALSE(fs::exists(scratch.Native("host/" + JournalFileName("AB", "CD-01"))));
}

TEST(JournalFileNameTest, IsThePlainCodesOrAFixedName) {
  EXPECT_EQ(JournalFileName("AB", "CD-01"), std::string("AB-CD-01") + czarchive::kJournalSuffix);
  for (auto [vendor, type] : {std::pair{"", "x"}, {"a\\b", "c"}, {"C:", "x"}, {"a/b", "c"}})
    EXPECT_EQ(JournalFileName(vendor, type), std::string("install") + czarchive::kJournalSuffix)
        << vendor << "|" << type;
}

}  // namespace
}  // namespace installer::testing
