// A reinstall killed at any moment loses no file of the installed version,
// and the next install into the same folder puts that version back before it
// installs the new one completely. The native installer runs as a process of
// its own, stepped in short slices and stopped at each check, so that it is
// killed exactly in the state the test saw.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "czarchive/entrycheck.h"
#include "installer/rollback.h"
#include "installer/texts.h"
#include "installer/test_support.h"
#include "tests/scratch.h"

namespace installer::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 30;
constexpr int kPerFolder = 100;

std::string FileName(int folder, int file) {
  return "AB/CD-01/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
}

std::string Contents(int version, int folder, int file) {
  return "v" + std::to_string(version) + " " + FileName(folder, file) + std::string(200, '.');
}

/// How version 2 replaces version 1's files: with the same size and time,
/// beside one last file in each folder that is the same in both versions
/// (so no folder is replaced whole, and every file is set aside by itself),
/// or with a later time (every folder is set aside whole).
enum class Form { kFileByFile, kWholeFolders };

/// Version 1 or 2 of a character of 3,000 files, as orvpack lays it out.
std::string Package(int version, Form form) {
  const orvpack::DosDateTime time = version == 2 && form == Form::kWholeFolders
                                        ? orvpack::ToDosDateTime(2030, 1, 2, 3, 4, 6)
                                        : orvpack::ToDosDateTime(2020, 1, 2, 3, 4, 6);
  PackageContents contents;
  contents.files = {Entry("AB/", ""), Entry("AB/CD-01/", "")};
  for (int d = 0; d < kFolders; ++d)
    contents.files.push_back(Entry("AB/CD-01/d" + std::to_string(d) + "/", ""));
  contents.files.push_back(
      Entry("AB/CD-01/AB-CD-01.orv", "[character]\r\nv=" + std::to_string(version) + "\r\n"));
  for (int d = 0; d < kFolders; ++d) {
    for (int f = 0; f < kPerFolder; ++f)
      contents.files.push_back(Entry(FileName(d, f), Contents(version, d, f), time));
    if (form == Form::kFileByFile)
      contents.files.push_back(
          Entry("AB/CD-01/d" + std::to_string(d) + "/same.txt", "in both versions", time));
  }
  SetKey(contents.setup, "Dialogs", "");
  SetKey(contents.setup, "Version", std::to_string(version));
  contents.pre = {{"dropfig.ex_", "MZ-uninstaller-" + std::to_string(version)}};
  return contents.Bytes();
}

class KilledRunTest : public ::testing::Test {
 protected:
  KilledRunTest() {
    fs::create_directories(scratch.Native("bin"));
    fs::copy_file(ORVELA_INSTALL_NATIVE, scratch.Native("bin/install"));
    fs::create_directories(scratch.Native("tmp"));
  }
  void WritePackages(Form form) {
    scratch.Write("dl/v1.exe", Package(1, form));
    scratch.Write("dl/v2.exe", Package(2, form));
  }

  /// Starts `install -s <package>` in its own prefix and temporary folder.
  pid_t Start(const std::string& package) {
    const std::string program = scratch.Native("bin/install").string();
    const std::string archive = scratch.Native("dl/" + package).string();
    const std::string prefix = "WINEPREFIX=" + scratch.Native("prefix").string();
    // A prefix without a drive C: keeps its journals in the home.
    const std::string home = "HOME=" + scratch.Native("home").string();
    const std::string temp = "TMPDIR=" + scratch.Native("tmp").string();
    const std::string errors = scratch.Native("stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 2);
      putenv(const_cast<char*>(prefix.c_str()));
      putenv(const_cast<char*>(home.c_str()));
      putenv(const_cast<char*>(temp.c_str()));
      execl(program.c_str(), program.c_str(), "-s", archive.c_str(), nullptr);
      _exit(127);
    }
    return pid;
  }

  int Run(const std::string& package) {
    const pid_t pid = Start(package);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /// Where a run is against a point: not there yet, at it, or past it.
  enum class Place { kBefore, kAt, kPast };

  /// Lets the process run in slices of `slice` microseconds, stopped between
  /// them, until `where` says it is at the point while it is stopped; then
  /// kills it. False when it went past the point (it is then run to its
  /// end).
  bool KillAt(pid_t pid, long slice, const std::function<Place()>& where) {
    int status = 0;
    for (;;) {
      kill(pid, SIGCONT);
      const timespec pause{0, slice * 1000};
      nanosleep(&pause, nullptr);
      kill(pid, SIGSTOP);
      waitpid(pid, &status, WUNTRACED);
      if (!WIFSTOPPED(status)) return false;
      const Place place = where();
      if (place == Place::kAt) break;
      if (place == Place::kPast) {
        kill(pid, SIGCONT);
        waitpid(pid, &status, 0);
        return false;
      }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return true;
  }

  /// The install folder with only the installer, and an empty temporary
  /// folder.
  void Reset() {
    for (const char* folder : {"bin", "tmp"})
      for (const auto& entry : fs::directory_iterator(scratch.Native(folder)))
        if (entry.path().filename() != "install") fs::remove_all(entry.path());
  }

  /// The character's journal: the one file in the journals' folder.
  std::string Journal() const {
    const fs::path folder = scratch.Native("home/.local/state/orvela/OrvelaDesk/Journals");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      return scratch.Read(fs::relative(entry.path(), scratch.Native()).string());
    return "";
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  /// A copy of the file is set aside beside it.
  bool HasCopy(const std::string& rel) const {
    const fs::path path = scratch.Native("bin/" + rel);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(path.filename().string() + ".") &&
          name.ends_with(czarchive::kSetAsideSuffix))
        return true;
    }
    return false;
  }

  /// How many set-aside copies the character's folders hold: files in its
  /// file folders, and folders set aside whole beside them.
  int CountCopies() const {
    int n = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratch.Native("bin/AB/CD-01"), error))
      if (entry.is_directory() &&
          entry.path().filename().string().ends_with(czarchive::kSetAsideSuffix))
        ++n;
    for (int d = 0; d < kFolders; ++d)
      for (const auto& entry : fs::directory_iterator(
               scratch.Native("bin/AB/CD-01/d" + std::to_string(d)), error))
        if (entry.path().filename().string().ends_with(czarchive::kSetAsideSuffix)) ++n;
    return n;
  }

  /// A file of version 1 is in place, or set aside beside itself, or in its
  /// folder set aside whole (under the run's token).
  bool Kept(const std::string& rel, const std::string& contents) const {
    if (scratch.Read("bin/" + rel) == contents) return true;
    const fs::path path = scratch.Native("bin/" + rel);
    auto copies_of = [&](const fs::path& original, const std::function<bool(const fs::path&)>& holds) {
      const std::string prefix = original.filename().string() + ".";
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(original.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(czarchive::kSetAsideSuffix) &&
            holds(entry.path()))
          return true;
      }
      return false;
    };
    auto read = [&](const fs::path& file) {
      return scratch.Read(fs::relative(file, scratch.Native()).string());
    };
    return copies_of(path, [&](const fs::path& copy) { return read(copy) == contents; }) ||
           copies_of(path.parent_path(), [&](const fs::path& copy) {
             return read(copy / path.filename()) == contents;
           });
  }

  /// The folders the journal says a run set files aside in, or set aside
  /// whole.
  static int FoldersAside(const std::string& journal) {
    return Count(journal, "\r\naside ") + Count(journal, "\r\nswap ");
  }

  testing_support::ScratchDir scratch;
};

class KilledInstallTest : public KilledRunTest,
                          public ::testing::WithParamInterface<std::tuple<const char*, Form>> {};

TEST_P(KilledInstallTest, TheNextInstallRestoresTheEarlierVersionThenInstallsTheNewOne) {
  const std::string point = std::get<0>(GetParam());
  WritePackages(std::get<1>(GetParam()));
  auto where = [&] {
    const std::string journal = Journal();
    const bool done = journal.find("\r\ndone\r\n") != std::string::npos;
    const bool registering = journal.find("\r\naside 0 \r\n") != std::string::npos;
    const int folders = FoldersAside(journal);
    if (point == "first-copy") {
      if (folders > 2) return Place::kPast;
      return HasCopy("AB/CD-01/AB-CD-01.orv") ? Place::kAt : Place::kBefore;
    }
    if (point == "midway") {
      if (registering) return Place::kPast;
      return folders >= kFolders / 2 ? Place::kAt : Place::kBefore;
    }
    if (point == "registration") {
      if (done) return Place::kPast;
      return registering ? Place::kAt : Place::kBefore;
    }
    return done ? Place::kAt : Place::kBefore;  // while the copies are deleted
  };
  // A busy machine may let the run go past the point within one slice: then
  // the whole scenario is tried again with shorter slices.
  std::string record1;
  bool killed = false;
  for (int attempt = 0; attempt < 12 && !killed; ++attempt) {
    Reset();
    ASSERT_EQ(Run("v1.exe"), 0) << scratch.Read("stderr.txt");
    record1 = scratch.Read("bin/AB/CD-01/uinstall.ini");
    ASSERT_NE(record1.find("Version=1"), std::string::npos);
    killed = KillAt(Start("v2.exe"), std::max(200L >> attempt, 5L), where);
  }
  ASSERT_TRUE(killed) << "never stopped at " << point;
  // The form the update took: folders set aside whole, or files one by one.
  if (point == "midway") {
    const int swapped = Count(Journal(), "\r\nswap ");
    // (One of the folders counted is the character's own, where the .orv
    // file went aside by itself.)
    if (std::get<1>(GetParam()) == Form::kWholeFolders)
      EXPECT_GE(swapped, kFolders / 2 - 1);
    else
      EXPECT_EQ(swapped, 0);
  }

  if (point != "commit") {
    // Not one file of version 1 is lost.
    for (int d = 0; d < kFolders; ++d)
      for (int f = 0; f < kPerFolder; ++f)
        ASSERT_TRUE(Kept(FileName(d, f), Contents(1, d, f)))
            << FileName(d, f) << ": " << scratch.Read("bin/" + FileName(d, f)) << " / "
            << scratch.Read("bin/" + FileName(d, f) + czarchive::kSetAsideSuffix) << " / "
            << Journal();
    EXPECT_TRUE(Kept("AB/CD-01/uinstall.ini", record1));
    EXPECT_TRUE(Kept("dropfig.exe", "MZ-uninstaller-1"));
  }

  ASSERT_EQ(Run("v2.exe"), 0) << scratch.Read("stderr.txt");
  for (int d = 0; d < kFolders; ++d)
    for (int f = 0; f < kPerFolder; ++f)
      ASSERT_EQ(scratch.Read("bin/" + FileName(d, f)), Contents(2, d, f));
  EXPECT_EQ(scratch.Read("bin/dropfig.exe"), "MZ-uninstaller-2");
  const std::string record2 = scratch.Read("bin/AB/CD-01/uinstall.ini");
  EXPECT_NE(record2.find("Version=2"), std::string::npos);
  const int entries = 2 + kFolders + 1 + kFolders * kPerFolder +
                      (std::get<1>(GetParam()) == Form::kFileByFile ? kFolders : 0);
  EXPECT_NE(record2.find("item" + std::to_string(entries - 1) + "="), std::string::npos);
  EXPECT_EQ(record2.find("item" + std::to_string(entries) + "="), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(scratch.Native("bin")))
    EXPECT_FALSE(czarchive::IsReservedName(entry.path().filename().string())) << entry.path();
  // The log says that the killed run was undone first.
  std::string log;
  for (const auto& entry : fs::recursive_directory_iterator(scratch.Native("tmp")))
    if (entry.path().filename() == texts::kSilentLogName)
      log = scratch.Read(fs::relative(entry.path(), scratch.Native()).string());
  EXPECT_NE(log.find(texts::kRecovered), std::string::npos) << log;
}

std::string FormName(Form form) {
  return form == Form::kWholeFolders ? "WholeFolders" : "FileByFile";
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledInstallTest,
    ::testing::Combine(::testing::Values("first-copy", "midway", "registration", "commit"),
                       ::testing::Values(Form::kFileByFile, Form::kWholeFolders)),
    [](const auto& info) {
      std::string name = std::get<0>(info.param);
      std::erase(name, '-');
      return name + FormName(std::get<1>(info.param));
    });

/// The recovery itself killed partway (some copies renamed back, others
/// not): the run after it completes the undo, then installs.
class KilledRecoveryTest : public KilledRunTest, public ::testing::WithParamInterface<Form> {};

TEST_P(KilledRecoveryTest, ARecoveryKilledPartwayIsCompletedByTheNextRun) {
  WritePackages(GetParam());
  bool killed = false;
  for (int attempt = 0; attempt < 12 && !killed; ++attempt) {
    Reset();
    ASSERT_EQ(Run("v1.exe"), 0) << scratch.Read("stderr.txt");
    const long slice = std::max(200L >> attempt, 5L);
    // An update killed midway: half the folders' files set aside.
    if (!KillAt(Start("v2.exe"), slice, [&] {
          const std::string journal = Journal();
          if (journal.find("\r\naside 0 \r\n") != std::string::npos) return Place::kPast;
          return FoldersAside(journal) >= kFolders / 2 ? Place::kAt : Place::kBefore;
        }))
      continue;
    const std::string journal = Journal();
    const int copies = CountCopies();
    ASSERT_GT(copies, 0);
    // Its recovery killed with some copies back and some not.
    killed = KillAt(Start("v2.exe"), slice, [&] {
      const int left = CountCopies();
      if (left == 0 || Journal() != journal) return Place::kPast;
      return left < copies ? Place::kAt : Place::kBefore;
    });
  }
  ASSERT_TRUE(killed) << "never stopped partway through a recovery";
  ASSERT_EQ(Run("v2.exe"), 0) << scratch.Read("stderr.txt");
  for (int d = 0; d < kFolders; ++d)
    for (int f = 0; f < kPerFolder; ++f)
      ASSERT_EQ(scratch.Read("bin/" + FileName(d, f)), Contents(2, d, f));
  EXPECT_EQ(CountCopies(), 0);
  EXPECT_EQ(Journal(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, KilledRecoveryTest,
                         ::testing::Values(Form::kFileByFile, Form::kWholeFolders),
                         [](const auto& info) { return FormName(info.param); });

}  // namespace
}  // namespace installer::testing
