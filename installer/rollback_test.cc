// A failed or cancelled install leaves the install folder, the record, the
// uninstaller and the shortcut exactly as they were: the whole sequence over
// the real file system, with faults injected at chosen entries, over an empty
// install folder and over an installed earlier version.
#include "installer/rollback.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <tuple>

#include "czarchive/entrycheck.h"
#include "czarchive/texts.h"
#include "installer/sequence.h"
#include "installer/test_support.h"
#include "myutils/journal.h"
#include "myutils/texts.h"
#include "uninstaller/settle.h"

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
/// drops c.txt and changes every file (its times too): img\ and sub\ are
/// folders whose every file version 2 replaces.
PackageContents Version(int version) {
  const DosDateTime time = version == 1 ? ToDosDateTime(2001, 2, 3, 4, 5, 6)
                                        : ToDosDateTime(2002, 3, 4, 5, 6, 8);
  const std::string v = std::to_string(version);
  PackageContents contents;
  contents.files = {Entry("AB/", ""), Entry("AB/CD-01/", ""),
                    Entry("AB/CD-01/sub/", ""),
                    Entry("AB/CD-01/AB-CD-01.orv", "[character]\r\nv=" + v + "\r\n", time),
                    Entry("AB/CD-01/a.txt", "a" + v, time),
                    Entry("AB/CD-01/b.txt", "b" + v, time),
                    Entry("AB/CD-01/img/", ""),
                    Entry("AB/CD-01/img/p1.bmp", "p1-" + v, time),
                    Entry("AB/CD-01/img/p2.bmp", "p2-" + v, time),
                    Entry("AB/CD-01/img/p3.bmp", "p3-" + v, time)};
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
/// The entries of img\, a folder version 2 sets aside whole.
constexpr const char* kFolderFirst = "AB/CD-01/img/p1.bmp";
constexpr const char* kFolderMiddle = "AB/CD-01/img/p2.bmp";
constexpr const char* kFolderLast = "AB/CD-01/img/p3.bmp";

struct FaultCase {
  const char* label;
  Fault fault;
  const char* entry;  // the entry struck, for faults of one entry
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

/// A scratch world where versions 1 and 2 of the character are installed.
class VersionsTest : public InstallerTest {
 protected:
  VersionsTest() { shell.write_links = true; }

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

class RollbackTest : public VersionsTest,
                     public ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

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
                          FaultCase{"ReadErrorFolderFirst", Fault::kReadError, kFolderFirst},
                          FaultCase{"ReadErrorFolderMiddle", Fault::kReadError, kFolderMiddle},
                          FaultCase{"ReadErrorFolderLast", Fault::kReadError, kFolderLast},
                          FaultCase{"CannotCreateFolderFirst", Fault::kCannotCreate, kFolderFirst},
                          FaultCase{"CannotCreateFolderMiddle", Fault::kCannotCreate,
                                    kFolderMiddle},
                          FaultCase{"CannotCreateFolderLast", Fault::kCannotCreate, kFolderLast},
                          FaultCase{"DiskFullFolderLast", Fault::kDiskFull, kFolderLast},
                          FaultCase{"CancelPartway", Fault::kCancel, nullptr},
                          FaultCase{"RegistrationFails", Fault::kRecordNotWritten, nullptr},
                          FaultCase{"ShortcutFails", Fault::kShortcutFails, nullptr}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) ? "OverVersion1" : "IntoEmptyFolder");
    });

class ReinstallTest : public VersionsTest {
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

/// A journal of the character AB-CD-01's installs into host\, as a run
/// with the token "0badc0de" writes it, with the given lines after its roots
/// (0: the host folder, 1: the character's folder).
class JournalTest : public ReinstallTest {
 protected:
  static constexpr const char* kToken = "0badc0de";
  std::string JournalPathOf(const std::string& vendor = "AB", const std::string& type = "CD-01") {
    return JournalPath(scratch.Path("host"), vendor, type);
  }
  std::string Header(const std::string& vendor = "AB", const std::string& type = "CD-01") {
    return std::string(kJournalHeader) + "owner " +
           JournalOwner(scratch.Path("host"), vendor, type) + "\r\nrun " + kToken +
           "\r\nroot 0 " + scratch.Path("host") + "\r\nroot 1 " + scratch.Path("host/AB/CD-01") +
           "\r\n";
  }
  void PlantJournal(const std::string& text) {
    const std::string path = JournalPathOf();
    ASSERT_FALSE(path.empty());
    MakeDirTree(FileDirNoSlash(path));
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(path, platform::OpenMode::kCreateAlways);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(text.data(), text.size()));
  }
  std::string ReadJournal() {
    std::string text;
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(JournalPathOf(), platform::OpenMode::kReadShared);
    char buffer[4096];
    for (int64_t got; file && (got = file->Read(buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    return text;
  }
  /// Sets a file of host\ aside as a killed run with kToken leaves it.
  void SetAsideAsKilled(const std::string& rel) {
    const std::string path = scratch.Path("host/" + rel);
    ASSERT_EQ(platform::Current().fs->Rename(
                  path, FileDirWithSlash(path) + SetAsideName(FileNameOf(path), kToken)),
              platform::Status::kOk);
  }
  /// The state of a killed update: a.txt replaced (its old one set aside),
  /// b.txt set aside and not yet written, a new folder with a file, a new
  /// file in an old folder.
  std::string PlantKilledUpdate() {
    SetAsideAsKilled("AB/CD-01/a.txt");
    SetAsideAsKilled("AB/CD-01/b.txt");
    scratch.Write("host/AB/CD-01/a.txt", "a2-partial");
    scratch.Write("host/AB/CD-01/extra/x.txt", "x2");
    scratch.Write("host/AB/CD-01/new.txt", "new2");
    return Header() + "aside 1 \r\nfolder 1 extra\r\nfile 0 AB/CD-01/new.txt\r\n";
  }
};

TEST_F(JournalTest, AJournalLeftByAKilledRunIsUndoneBeforeTheNextInstall) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  PlantJournal(PlantKilledUpdate());
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_TRUE(NotedRecovery(2, 2, 1));
  // This run's own journal went with its undo.
  EXPECT_FALSE(fs::exists(scratch.Native("appdata/OrvelaDesk/Journals")) &&
               !fs::is_empty(scratch.Native("appdata/OrvelaDesk/Journals")));
}

TEST_F(JournalTest, ARecoveryIsDoneAgainWholeWhenItWasCutShort) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  const std::string journal = PlantKilledUpdate();
  PlantJournal(journal);
  // A recovery killed after its first restore: a.txt is back, the rest not.
  ASSERT_TRUE(fs::remove(scratch.Native("host/AB/CD-01/a.txt")));
  ASSERT_EQ(platform::Current().fs->Rename(
                scratch.Path("host/AB/CD-01/") + SetAsideName("a.txt", kToken),
                scratch.Path("host/AB/CD-01/a.txt")),
            platform::Status::kOk);
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_TRUE(NotedRecovery(1, 2, 1));
}

/// Lines no journal of ours may hold, each planted after lines that would
/// undo a killed update: none of it is acted on.
struct BadLine {
  const char* label;
  std::string line;  // "$OUT" stands for the folder beside the host folder
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.label; }

class PlantedLineTest : public JournalTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(PlantedLineTest, StopsTheUndoAndTouchesNothing) {
  InstallVersion1();
  scratch.Write("out/victim.txt", "mine");
  scratch.Write("out/victim.txt." + std::string(kToken) + czarchive::kSetAsideSuffix, "old");
  fs::create_directory_symlink(scratch.Native("out"), scratch.Native("host/linked"));
  std::string line = GetParam().line;
  if (size_t at = line.find("$OUT"); at != std::string::npos)
    line.replace(at, 4, scratch.Path("out"));
  const std::string text = PlantKilledUpdate() + line + "\r\n";
  PlantJournal(text);
  const std::map<std::string, std::string> before = World();
  const auto outside = Snapshot(scratch.Native("out"));
  UsePackage(Version(2));
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_EQ(Snapshot(scratch.Native("out")), outside);
  EXPECT_EQ(ReadJournal(), text);  // left as it was, for the person to see
  bool named = false;
  for (const std::string& shown : Shown())
    named = named || (shown.starts_with(myutils::texts::kJournalBadLine) &&
                      shown.find(line) != std::string::npos);
  EXPECT_TRUE(named) << ::testing::PrintToString(Shown());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlantedLineTest,
    ::testing::Values(BadLine{"ParentWithSlashes", "file 0 AB/../../out/victim.txt"},
                      BadLine{"ParentWithBackslashes", "folder 0 AB\\..\\..\\out"},
                      BadLine{"ParentLookAlike", "file 0 AB\\...\\x.txt"},
                      BadLine{"Absolute", "file 0 $OUT\\victim.txt"},
                      BadLine{"Rooted", "file 0 \\out\\victim.txt"},
                      BadLine{"Drive", "file 0 C:victim.txt"},
                      BadLine{"Device", "file 0 AB\\CD-01\\COM1.txt"},
                      BadLine{"TrailingDot", "file 0 AB\\CD-01\\a.txt."},
                      BadLine{"ThroughALink", "aside 0 linked"},
                      BadLine{"ThroughALinkBelow", "file 0 linked\\victim.txt"},
                      BadLine{"UnknownRoot", "root 2 $OUT"},
                      BadLine{"RootNeverNamed", "file 5 victim.txt"},
                      BadLine{"UnknownKind", "delete 0 AB\\CD-01\\a.txt"},
                      BadLine{"BadToken", "run ../x"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(JournalTest, AnotherCharactersFilesAreNeverDeleted) {
  // Character EF-GH is installed beside AB-CD-01; a killed run of AB-CD-01
  // names its files as added.
  PackageContents other = Version(1);
  for (ZipEntry& e : other.files) {
    std::string& name = e.name;
    if (name.starts_with("AB/CD-01/")) name = "EF/GH/" + name.substr(9);
    if (name == "AB/") name = "EF/";
    if (name == "AB/CD-01/") name = "EF/GH/";
    if (name == "EF/GH/AB-CD-01.orv") name = "EF/GH/EF-GH.orv";
  }
  SetKey(other.setup, "Vendor", "EF");
  SetKey(other.setup, "Type", "GH");
  SetKey(other.setup, "UninstallInfoDir", "($INSTALLDIR)\\EF\\GH\\");
  UsePackage(other);
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  NextRun();
  const auto ef = Snapshot(scratch.Native("host/EF"));
  ASSERT_TRUE(ef.count("GH/EF-GH.orv"));
  PlantJournal(Header() +
               "file 0 EF/GH/EF-GH.orv\r\nfile 0 EF/GH/uinstall.ini\r\nfile 0 dropfig.exe\r\n"
               "file 0 EF/GH/a.txt\r\nfile 0 ef/gh/B.TXT\r\nfolder 0 EF/GH/sub\r\nfolder 0 EF\r\n");
  UsePackage(Version(1));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Snapshot(scratch.Native("host/EF")), ef);
  EXPECT_EQ(scratch.Read("host/dropfig.exe"), "MZ-uninstaller-1");
}

/// What a journal's place may hold besides a journal: each is left as it
/// is, with a message, and the install does not go on.
enum class Odd { kPipe, kFolder, kLink, kOversized, kOtherOwner };

std::string OddName(Odd odd) {
  static const char* const kNames[] = {"Pipe", "Folder", "Link", "Oversized", "OtherOwner"};
  return kNames[static_cast<int>(odd)];
}

class OddJournalTest : public JournalTest, public ::testing::WithParamInterface<Odd> {};

TEST_P(OddJournalTest, IsLeftAloneWithAMessage) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  const std::string path = JournalPathOf();
  MakeDirTree(FileDirNoSlash(path));
  const std::string native = scratch.Native("appdata/OrvelaDesk/Journals").string() + "/" +
                             std::string(FileNameOf(path));
  const char* expected = myutils::texts::kJournalOdd;
  switch (GetParam()) {
    case Odd::kPipe:
      ASSERT_EQ(mkfifo(native.c_str(), 0600), 0);
      break;
    case Odd::kFolder:
      fs::create_directory(native);
      break;
    case Odd::kLink:
      scratch.Write("elsewhere.txt", PlantKilledUpdate());
      fs::create_symlink(scratch.Native("elsewhere.txt"), native);
      break;
    case Odd::kOversized:
      PlantJournal(PlantKilledUpdate());
      fs::resize_file(native, kMaxJournalBytes + 1);
      break;
    case Odd::kOtherOwner: {
      // The journal of EF-GH's installs, in AB-CD-01's place.
      std::string text = PlantKilledUpdate();
      text.replace(0, Header().size(), Header("EF", "GH"));
      PlantJournal(text);
      expected = myutils::texts::kJournalNotOurs;
      break;
    }
  }
  const std::map<std::string, std::string> planted = World();
  struct stat st_before {};
  lstat(native.c_str(), &st_before);
  UsePackage(Version(2));
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), planted);
  struct stat st_after {};
  lstat(native.c_str(), &st_after);
  EXPECT_EQ(st_after.st_mode, st_before.st_mode);
  EXPECT_EQ(st_after.st_size, st_before.st_size);
  bool said = false;
  for (const std::string& shown : Shown()) said = said || shown.starts_with(expected);
  EXPECT_TRUE(said) << ::testing::PrintToString(Shown());
  (void)before;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddJournalTest,
                         ::testing::Values(Odd::kPipe, Odd::kFolder, Odd::kLink, Odd::kOversized,
                                           Odd::kOtherOwner),
                         [](const auto& info) { return OddName(info.param); });

TEST_F(JournalTest, ALiveRunsJournalIsLeftAlone) {
  InstallVersion1();
  const std::string text = PlantKilledUpdate();
  PlantJournal(text);
  const std::map<std::string, std::string> before = World();
  // The run that writes it is still going: it holds its journal.
  std::unique_ptr<platform::File> held =
      platform::Current().fs->Open(JournalPathOf(), platform::OpenMode::kHoldExclusive);
  ASSERT_TRUE(held);
  UsePackage(Version(2));
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_NE(std::find(Shown().begin(), Shown().end(), myutils::texts::kJournalInUse),
            Shown().end());
  held.reset();
  EXPECT_EQ(ReadJournal(), text);
  // Once that run has ended, the next install undoes it and goes on.
  NextRun();
  UsePackage(Version(2));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  EXPECT_EQ(scratch.Read("host/AB/CD-01/b.txt"), "b2");
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName("b.txt", kToken))));
  EXPECT_TRUE(front.Called(std::string("Note ") + texts::kRecovered));
}

TEST_F(JournalTest, AFileNamedLikeACopyIsNeverTakenForOne) {
  InstallVersion1();
  // A person's own files, named as copies are: the plain form, and the very
  // name the next run would choose first.
  const std::string token = IntToHexStr(*system.tick_count, 8);
  scratch.Write("host/AB/CD-01/a.txt" + std::string(czarchive::kSetAsideSuffix), "mine");
  scratch.Write("host/AB/CD-01/" + SetAsideName("a.txt", token), "mine too");
  const auto mine = [&] {
    return scratch.Read("host/AB/CD-01/a.txt" + std::string(czarchive::kSetAsideSuffix)) +
           "|" + scratch.Read("host/AB/CD-01/" + SetAsideName("a.txt", token));
  };
  // A failing update puts a.txt back and leaves them...
  PackageContents late = Version(2);
  for (ZipEntry& e : late.files)
    if (e.name == kLast) e.crc = 1;
  UsePackage(late);
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a1");
  EXPECT_EQ(mine(), "mine|mine too");
  // ...and so does one that succeeds.
  NextRun();
  UsePackage(Version(2));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a2");
  EXPECT_EQ(mine(), "mine|mine too");
}

TEST_F(JournalTest, ACopyThatCannotBeDeletedIsDeletedByTheNextRun) {
  InstallVersion1();
  const std::string token = IntToHexStr(*system.tick_count, 8);
  const std::string copy = scratch.Path("host/AB/CD-01/") + SetAsideName("a.txt", token);
  FaultyFileSystem faulty(platform::Current().fs);
  faulty.Fail(Op::kUnlink, copy, platform::Status::kInUse);
  faulty.Fail(Op::kSetAttributes, copy, platform::Status::kInUse);
  {
    platform::ScopedServices faults({&faulty, nullptr, nullptr, nullptr, nullptr});
    UsePackage(Version(2));
    ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  }
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a2");
  ASSERT_TRUE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName("a.txt", token))));
  // The next update is not blocked by it, and deletes it.
  NextRun();
  UsePackage(Version(2));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName("a.txt", token))));
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a2");
  EXPECT_FALSE(fs::exists(scratch.Native("appdata/OrvelaDesk/Journals/" +
                                         std::string(FileNameOf(JournalPathOf())))));
}

/// A file another program holds open, sharing reading and writing but not
/// deletion: it cannot be renamed aside, so it is copied aside and written
/// in place; a failure later still puts it back.
class InUseTest : public JournalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InUseTest, IsCopiedAsideAndOverwritten) {
  const bool fails_later = GetParam();
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  FaultyFileSystem faulty(platform::Current().fs);
  const std::string held = scratch.Path("host/AB/CD-01/a.txt");
  faulty.Fail(Op::kRename, held, platform::Status::kInUse);
  faulty.Fail(Op::kUnlink, held, platform::Status::kInUse);
  PackageContents v2 = Version(2);
  if (fails_later)
    for (ZipEntry& e : v2.files)
      if (e.name == kLast) e.crc = 1;
  UsePackage(v2);
  platform::ScopedServices faults({&faulty, nullptr, nullptr, nullptr, nullptr});
  if (fails_later) {
    EXPECT_EQ(InstallerMain(context, front), 1);
    EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a1");
    EXPECT_EQ(World().size(), before.size());
  } else {
    ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
    EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a2");
  }
  for (const auto& [path, what] : World()) {
    EXPECT_FALSE(czarchive::IsReservedName(path)) << path;
    (void)what;
  }
}

INSTANTIATE_TEST_SUITE_P(Updates, InUseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FailingLater" : "Succeeding"; });

TEST_F(JournalTest, TheRemovalOfACharacterSettlesItsKilledUpdate) {
  InstallVersion1();
  PlantJournal(PlantKilledUpdate());
  const std::string record = scratch.Path("host/AB/CD-01/uinstall.ini");
  ASSERT_TRUE(uninstaller::SettleKilledInstall(scratch.Path("host/"), record, "AB", "CD-01"));
  // The copies and what the killed run added are gone, and the journal.
  for (const char* name : {"a.txt", "b.txt"})
    EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName(name, kToken))));
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/new.txt")));
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/extra")));
  EXPECT_TRUE(fs::exists(scratch.Native("host/AB/CD-01/uinstall.ini")));  // read next
  EXPECT_EQ(ReadJournal(), "");
  EXPECT_FALSE(fs::exists(scratch.Native("appdata/OrvelaDesk/Journals/" +
                                         std::string(FileNameOf(JournalPathOf())))));
  // A later install of the character brings nothing of the killed run back.
  const auto after = World();
  NextRun();
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), after);
  EXPECT_FALSE(front.Called(std::string("Note ") + texts::kRecovered));
}

/// A killed update that set img\ aside whole, in each state a kill can leave
/// it in, or its recovery killed at the end (everything back, the journal
/// not yet emptied). The next install brings version 1 back exactly and
/// touches nothing it cannot prove to be the killed run's.
struct SwapState {
  const char* label;
  /// Plants the state over version 1; the journal's lines after its header.
  std::function<std::string(testing_support::ScratchDir&)> plant;
  bool anything_undone;  // false: nothing is the killed run's any more
  friend void PrintTo(const SwapState& c, std::ostream* os) { *os << c.label; }
};

class SwapRecoveryTest : public JournalTest, public ::testing::WithParamInterface<SwapState> {
 public:
  /// img\ renamed to its copy's name under kToken, as the killed run did.
  static void SetImgAside(testing_support::ScratchDir& s) {
    fs::rename(s.Native("host/AB/CD-01/img"),
               s.Native("host/AB/CD-01/" + SetAsideName("img", kToken)));
  }
};

TEST_P(SwapRecoveryTest, BringsTheFolderBackExactly) {
  InstallVersion1();
  const std::map<std::string, std::string> before = World();
  PlantJournal(Header() + GetParam().plant(scratch));
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(World(), before);
  EXPECT_EQ(front.Called(std::string("Note ") + texts::kRecovered), GetParam().anything_undone);
  EXPECT_FALSE(front.Called(std::string("Note ") + texts::kUndoIncomplete));
}

INSTANTIATE_TEST_SUITE_P(
    States, SwapRecoveryTest,
    ::testing::Values(
        SwapState{"LineWrittenFolderNotYetRenamed",
                  [](testing_support::ScratchDir&) { return std::string("swap 1 img\r\n"); },
                  false},
        SwapState{"RenamedNewFolderNotYetMade",
                  [](testing_support::ScratchDir& s) {
                    SwapRecoveryTest::SetImgAside(s);
                    return std::string("swap 1 img\r\n");
                  },
                  true},
        SwapState{"NewFolderPartlyWritten",
                  [](testing_support::ScratchDir& s) {
                    SwapRecoveryTest::SetImgAside(s);
                    s.Write("host/AB/CD-01/img/p1.bmp", "p1-2");
                    s.Write("host/AB/CD-01/img/p2.bmp", "p2");
                    return std::string("swap 1 img\r\n");
                  },
                  true},
        SwapState{"NewFolderWithAFolderOfTheRunsInside",
                  [](testing_support::ScratchDir& s) {
                    SwapRecoveryTest::SetImgAside(s);
                    s.Write("host/AB/CD-01/img/p1.bmp", "p1-2");
                    s.Write("host/AB/CD-01/img/deep/q.bmp", "q2");
                    return std::string("swap 1 img\r\nfolder 1 img/deep\r\n");
                  },
                  true},
        // The recovery killed once everything was back, before it emptied the
        // journal: the folder in img's place is the original again, and the
        // files and folders the lines name are gone; none of it is touched.
        SwapState{"EverythingBackJournalNotYetEmptied",
                  [](testing_support::ScratchDir&) {
                    return std::string(
                        "aside 1 \r\nswap 1 img\r\nfolder 1 extra\r\nfile 0 AB/CD-01/new.txt\r\n"
                        "folder 1 sub/deep\r\n");
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(JournalTest, ACompletedUpdatesFolderCopyIsDeletedByTheNextRun) {
  // The commit killed after its "done" line: img\ holds the new version,
  // its copy the old one. The copy goes; the new folder stays.
  InstallVersion1();
  SwapRecoveryTest::SetImgAside(scratch);
  scratch.Write("host/AB/CD-01/img/p1.bmp", "p1-2");
  PlantJournal(Header() + "swap 1 img\r\ndone\r\n");
  UseVersion2FailingAtOnce();
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName("img", kToken))));
  EXPECT_EQ(scratch.Read("host/AB/CD-01/img/p1.bmp"), "p1-2");
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a1");
}

TEST_F(JournalTest, TheRemovalOfACharacterDeletesAFolderSetAsideWholeAndItsReplacement) {
  InstallVersion1();
  SwapRecoveryTest::SetImgAside(scratch);
  scratch.Write("host/AB/CD-01/img/p1.bmp", "p1-2");
  PlantJournal(Header() + "swap 1 img\r\n");
  ASSERT_TRUE(uninstaller::SettleKilledInstall(scratch.Path("host/"),
                                               scratch.Path("host/AB/CD-01/uinstall.ini"), "AB",
                                               "CD-01"));
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/" + SetAsideName("img", kToken))));
  EXPECT_FALSE(fs::exists(scratch.Native("host/AB/CD-01/img")));
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a.txt"), "a1");  // the removal proper takes the rest
  EXPECT_EQ(ReadJournal(), "");
}

TEST_F(ReinstallTest, AnUpdateSetsAsideWholeOnlyTheFoldersWhoseEveryFileItReplaces) {
  InstallVersion1();
  // A near miss: a file of the user's own in sub\ keeps that folder, whose
  // files are then replaced one by one.
  scratch.Write("host/AB/CD-01/sub/mine.txt", "mine");
  auto inode = [this](const char* rel) {
    struct stat st {};
    EXPECT_EQ(stat(scratch.Native(rel).c_str(), &st), 0) << rel;
    return st.st_ino;
  };
  const auto img = inode("host/AB/CD-01/img"), sub = inode("host/AB/CD-01/sub"),
             character = inode("host/AB/CD-01");
  UsePackage(Version(2));
  ASSERT_EQ(InstallerMain(context, front), 0) << ::testing::PrintToString(Shown());
  EXPECT_NE(inode("host/AB/CD-01/img"), img);  // made anew
  EXPECT_EQ(inode("host/AB/CD-01/sub"), sub);
  EXPECT_EQ(inode("host/AB/CD-01"), character);  // the record's folder never goes aside
  for (const char* name : {"p1", "p2", "p3"})
    EXPECT_EQ(scratch.Read("host/AB/CD-01/img/" + std::string(name) + ".bmp"),
              std::string(name) + "-2");
  EXPECT_EQ(scratch.Read("host/AB/CD-01/sub/d.txt"), "d2");
  EXPECT_EQ(scratch.Read("host/AB/CD-01/sub/mine.txt"), "mine");
  for (const auto& [path, what] : World()) {
    EXPECT_FALSE(czarchive::IsReservedName(path)) << path;
    (void)what;
  }
  EXPECT_FALSE(fs::exists(scratch.Native("appdata/OrvelaDesk/Journals")) &&
               !fs::is_empty(scratch.Native("appdata/OrvelaDesk/Journals")));
}

}  // namespace
}  // namespace installer::testing
