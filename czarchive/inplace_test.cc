// Files already in place: with SetKeepFilesInPlace, an entry whose file is
// there exactly as its extraction would leave it is not written again, and
// every other file is.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "czarchive/czarchive.h"
#include "czarchive/test_support.h"
#include "czarchive/texts.h"
#include "myutils/MyUtils.h"

namespace czarchive::testing {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

/// Hears of the files about to be written and moves each one that is there
/// out of the way, as the installer's journal does.
class MovingWatcher : public TExtractWatcher {
 public:
  bool MakeFolders(std::string_view folder) override { return MakeDirTree(folder); }
  bool BeforeFile(std::string_view path) override {
    written.emplace_back(path);
    if (platform::Current().fs->Attributes(path)) Rename(path, std::string(path) + ".old");
    return true;
  }
  void FileCreated(std::string_view) override {}
  Strings written;

 private:
  static void Rename(std::string_view from, std::string_view to) {
    platform::Current().fs->Rename(from, to);
  }
};

class InPlaceTest : public ArchiverTest {
 protected:
  /// The entry every case installs: more than one read buffer, so that a
  /// difference near its end is met after part of the entry was read.
  static ZipEntry Big() {
    std::string data;
    for (int i = 0; data.size() < 100000; ++i) data += std::to_string(i) + ',';
    return Entry("dat/big.bin", data, 8, orvpack::ToDosDateTime(2004, 5, 6, 7, 8, 10));
  }

  /// Extracts `entries` into out/ with files kept in place; the paths the
  /// watcher heard of, relative to out/.
  Strings Extract(const std::vector<ZipEntry>& entries, bool keep = true,
                  int expected_result = -1) {
    TZlibArchiver archiver(WritePackage(Package(entries)));
    archiver.SetKeepFilesInPlace(keep);
    MovingWatcher watcher;
    archiver.SetWatcher(&watcher);
    EXPECT_EQ(archiver.OpenArchive(), entries.size());
    std::string name;
    int result = 1;
    while (result == 1) result = archiver.ExtractNext(name, Dest());
    EXPECT_EQ(result, expected_result);
    if (result == 0) archiver.CloseArchive();
    Strings heard;
    for (const std::string& path : watcher.written) heard.push_back(path.substr(Dest().size()));
    return heard;
  }

  fs::file_time_type TimeOf(const std::string& rel) const {
    return fs::last_write_time(scratch.Native(rel));
  }
};

struct InPlaceCase {
  const char* name;
  bool keep;  // SetKeepFilesInPlace
  /// What happens to out/dat/big.bin between the first and second install.
  std::function<void(const testing_support::ScratchDir&, const fs::path&)> change;
  bool rewritten;
  friend void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }
};

class InPlaceCaseTest : public InPlaceTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlaceCaseTest, OnlyAFileExactlyInPlaceIsLeftAlone) {
  const ZipEntry big = Big();
  const ZipEntry small = Entry("small.txt", "small", 8, orvpack::ToDosDateTime(2004, 5, 6, 7, 8, 12));
  ASSERT_EQ(Extract({big, small}), Strings({"dat\\big.bin", "small.txt"}));
  const fs::file_time_type installed = TimeOf("out/dat/big.bin");

  const fs::path file = scratch.Native("out/dat/big.bin");
  GetParam().change(scratch, file);
  const Strings heard = Extract({big, small}, GetParam().keep);

  // The small file is in place in every case.
  const Strings expected = !GetParam().keep       ? Strings({"dat\\big.bin", "small.txt"})
                           : GetParam().rewritten ? Strings({"dat\\big.bin"})
                                                  : Strings{};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(Shown(), Strings{});
  // Whatever the way, the file ends as the entry leaves it.
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(scratch.Read("out/dat/big.bin"), big.data);
  EXPECT_EQ(TimeOf("out/dat/big.bin"), installed);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

/// Writes `bytes` over the file's contents at `offset`, keeping its time.
void Overwrite(const fs::path& file, size_t offset, const std::string& bytes) {
  const fs::file_time_type time = fs::last_write_time(file);
  std::string data;
  {
    std::ifstream in(file, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
  }
  data.replace(offset, bytes.size(), bytes);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
  fs::last_write_time(file, time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceCaseTest,
    ::testing::Values(
        InPlaceCase{"Untouched", true, [](const testing_support::ScratchDir&, const fs::path&) {}, false},
        InPlaceCase{"UntouchedWithoutTheOption", false,
                    [](const testing_support::ScratchDir&, const fs::path&) {}, true},
        InPlaceCase{"FirstByteChanged", true,
                    [](const testing_support::ScratchDir&, const fs::path& f) { Overwrite(f, 0, "X"); }, true},
        InPlaceCase{"LastByteChanged", true,
                    [](const testing_support::ScratchDir&, const fs::path& f) {
                      Overwrite(f, fs::file_size(f) - 1, "X");
                    },
                    true},
        InPlaceCase{"OneByteLonger", true,
                    [](const testing_support::ScratchDir&, const fs::path& f) {
                      Overwrite(f, fs::file_size(f), "X");
                    },
                    true},
        InPlaceCase{"OtherTime", true,
                    [](const testing_support::ScratchDir&, const fs::path& f) {
                      fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(2));
                    },
                    true},
        InPlaceCase{"ReadOnly", true,
                    [](const testing_support::ScratchDir&, const fs::path& f) {
                      fs::permissions(f, fs::perms::owner_write, fs::perm_options::remove);
                    },
                    true},
        InPlaceCase{"LinkToTheSameContents", true,
                    [](const testing_support::ScratchDir& s, const fs::path& f) {
                      fs::rename(f, s.Native("elsewhere.bin"));
                      fs::create_symlink(s.Native("elsewhere.bin"), f);
                    },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InPlaceTest, DamagedEntryFailsAndLeavesTheFileInPlaceAlone) {
  ZipEntry big = Big();
  ASSERT_EQ(Extract({big}), Strings({"dat\\big.bin"}));
  big.crc = orvpack::Crc32(big.data) ^ 1;
  const std::string package = scratch.Path("package.zip");
  EXPECT_EQ(Extract({big}, true, 0), Strings{});
  EXPECT_EQ(Shown(), Strings({Text(texts::kCloseFailed, package)}));
  EXPECT_EQ(scratch.Read("out/dat/big.bin"), big.data);
}

}  // namespace
}  // namespace czarchive::testing
