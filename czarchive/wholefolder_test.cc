// Folders set aside whole: with SetWholeFolders, an existing entry folder
// whose every file the run replaces is offered to the watcher once, and
// every other folder is replaced file by file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "czarchive/czarchive.h"
#include "czarchive/test_support.h"
#include "myutils/MyUtils.h"

namespace czarchive::testing {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

/// Sets a folder aside as the installer's journal does (renamed beside
/// itself, made anew), and a file by moving it out of the way; records what
/// it was offered and what it heard.
class RecordingWatcher : public TExtractWatcher {
 public:
  explicit RecordingWatcher(std::string dest) : dest_(std::move(dest)) {}
  bool MakeFolders(std::string_view folder) override { return MakeDirTree(folder); }
  bool BeforeFile(std::string_view path) override {
    if (platform::Current().fs->Attributes(path)) {
      files.push_back(Relative(path));
      platform::Current().fs->Rename(path, std::string(path) + ".old");
    }
    return true;
  }
  void FileCreated(std::string_view) override {}
  bool SetAsideFolder(std::string_view folder) override {
    offered.push_back(Relative(folder));
    if (!consent) return false;
    return platform::Current().fs->Rename(folder, std::string(folder) + ".old") ==
               platform::Status::kOk &&
           MakeDir(folder);
  }

  bool consent = true;
  Strings offered;  // relative to the destination
  Strings files;    // moved out of the way one by one

 private:
  std::string Relative(std::string_view path) const { return std::string(path.substr(dest_.size())); }
  std::string dest_;
};

const orvpack::DosDateTime kEarlier = orvpack::ToDosDateTime(2001, 1, 1, 10, 0, 0);
const orvpack::DosDateTime kLater = orvpack::ToDosDateTime(2002, 2, 2, 10, 0, 0);

/// The package installed over the earlier version: a\ with three files,
/// b\ with one, and a last entry the run leaves out (as the installer
/// leaves out its setup file).
std::vector<ZipEntry> Later() {
  return {Entry("a/1.txt", "one-2", 8, kLater), Entry("a/2.txt", "two-2", 8, kLater),
          Entry("a/3.txt", "three-2", 8, kLater), Entry("b/x.txt", "x-2", 8, kLater),
          Entry("a/left-out.ini", "setup", 8, kLater)};
}

struct WholeFolderCase {
  const char* name;
  /// Changes the earlier version's tree (out\) before the later one goes in.
  std::function<void(testing_support::ScratchDir&)> change;
  Strings offered;  // the folders offered, in order
  Strings files;    // the files set aside one by one
  bool consent = true;
  const char* held = nullptr;  // a file below out/ that another program holds
  friend void PrintTo(const WholeFolderCase& c, std::ostream* os) { *os << c.name; }
};

class WholeFolderTest : public ArchiverTest, public ::testing::WithParamInterface<WholeFolderCase> {};

TEST_P(WholeFolderTest, IsOfferedOnlyWhenTheRunReplacesEveryFileInIt) {
  const WholeFolderCase& c = GetParam();
  // The earlier version: the same names, other contents and time.
  for (const auto& [name, data] : {std::pair{"out/a/1.txt", "one-1"}, {"out/a/2.txt", "two-1"},
                                   {"out/a/3.txt", "three-1"}, {"out/b/x.txt", "x-1"}})
    scratch.Write(name, data);
  c.change(scratch);
  const Strings before_a = [&] {
    Strings names;
    for (const auto& e : fs::directory_iterator(scratch.Native("out/a")))
      names.push_back(e.path().filename().string());
    return names;
  }();

  std::unique_ptr<platform::File> holder;
  if (c.held) {
    holder = platform::Current().fs->Open(scratch.Path(std::string("out/") + c.held),
                                          platform::OpenMode::kHoldExclusive);
    ASSERT_TRUE(holder);
  }

  const std::vector<ZipEntry> entries = Later();
  TZlibArchiver archiver(WritePackage(Package(entries)));
  archiver.SetKeepFilesInPlace(true);
  RecordingWatcher watcher(Dest());
  watcher.consent = c.consent;
  archiver.SetWatcher(&watcher);
  archiver.SetWholeFolders(1);
  ASSERT_EQ(archiver.OpenArchive(), entries.size());
  std::string name;
  for (size_t k = 0; k + 1 < entries.size(); ++k) ASSERT_EQ(archiver.ExtractNext(name, Dest()), 1);
  archiver.CloseArchive();

  EXPECT_EQ(watcher.offered, c.offered);
  EXPECT_EQ(watcher.files, c.files);
  EXPECT_EQ(Shown(), Strings{});
  // Whichever the way, every file ends as its entry leaves it.
  for (size_t k = 0; k + 1 < entries.size(); ++k)
    EXPECT_EQ(scratch.Read("out/" + entries[k].name), entries[k].data) << entries[k].name;
  // A folder set aside whole went with all it held, and nothing else did.
  const bool a_aside = fs::exists(scratch.Native("out/a.old"));
  if (a_aside) {
    Strings moved;
    for (const auto& e : fs::directory_iterator(scratch.Native("out/a.old")))
      moved.push_back(e.path().filename().string());
    std::sort(moved.begin(), moved.end());
    Strings expected = before_a;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(moved, expected);
  }
}

void Nothing(testing_support::ScratchDir&) {}

/// Puts the later version's file of `entry` into out\ as its extraction
/// leaves it.
void PutInPlace(testing_support::ScratchDir& s, const std::string& entry) {
  s.Write("later.zip", Package(Later()));
  TZlibArchiver archiver(s.Path("later.zip"));
  ASSERT_TRUE(archiver.ExtractNamed(entry, s.Path("out/")));
}

/// Writes `data` over a file, keeping its last-write time.
void KeepingTime(testing_support::ScratchDir& s, const std::string& rel, const std::string& data) {
  const fs::file_time_type time = fs::last_write_time(s.Native(rel));
  s.Write(rel, data);
  fs::last_write_time(s.Native(rel), time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFolderTest,
    ::testing::Values(
        WholeFolderCase{"EveryFileReplaced", Nothing, {"a", "b"}, {}},
        WholeFolderCase{"TheWatcherDeclines", Nothing, {"a", "b"},
                        {"a\\1.txt", "a\\2.txt", "a\\3.txt", "b\\x.txt"}, false},
        WholeFolderCase{"NamesInAnotherLetterCase",
                        [](testing_support::ScratchDir& s) {
                          fs::rename(s.Native("out/a/2.txt"), s.Native("out/a/2.TXT"));
                        },
                        {"a", "b"}, {}},
        // Near misses: a folder holding anything but files the run replaces.
        WholeFolderCase{"AFileOfTheUsersOwn",
                        [](testing_support::ScratchDir& s) { s.Write("out/a/mine.txt", "mine"); },
                        {"b"}, {"a\\1.txt", "a\\2.txt", "a\\3.txt"}},
        WholeFolderCase{"AFileNamedOnlyByAnEntryTheRunLeavesOut",
                        [](testing_support::ScratchDir& s) { s.Write("out/a/left-out.ini", "mine"); },
                        {"b"}, {"a\\1.txt", "a\\2.txt", "a\\3.txt"}},
        WholeFolderCase{"AFolderInside",
                        [](testing_support::ScratchDir& s) {
                          fs::create_directories(s.Native("out/a/sub"));
                        },
                        {"b"}, {"a\\1.txt", "a\\2.txt", "a\\3.txt"}},
        // The entry's size and time, other bytes: its CRC tells it is not
        // in place, so the folder is still offered...
        WholeFolderCase{"AFileOfTheEntrysSizeAndTimeWithOtherBytes",
                        [](testing_support::ScratchDir& s) {
                          PutInPlace(s, "a/3.txt");
                          KeepingTime(s, "out/a/3.txt", "THREE-2");
                        },
                        {"a", "b"}, {}},
        // ... but not with a file in place after the first, nor with one
        // that cannot be read to tell.
        WholeFolderCase{"AFileInPlaceAfterTheFirst",
                        [](testing_support::ScratchDir& s) { PutInPlace(s, "a/3.txt"); },
                        {"b"}, {"a\\1.txt", "a\\2.txt"}},
        WholeFolderCase{"AFileOfTheEntrysSizeAndTimeHeldElsewhere",
                        [](testing_support::ScratchDir& s) {
                          PutInPlace(s, "a/3.txt");
                          KeepingTime(s, "out/a/3.txt", "THREE-2");
                        },
                        {"b"}, {"a\\1.txt", "a\\2.txt", "a\\3.txt"}, true, "a/3.txt"},
        WholeFolderCase{"TheFirstFileInPlace",
                        [](testing_support::ScratchDir& s) { PutInPlace(s, "a/1.txt"); },
                        {"b"}, {"a\\2.txt", "a\\3.txt"}}));

}  // namespace
}  // namespace czarchive::testing
