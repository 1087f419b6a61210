#include "platform/posix/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/scoped_env.h"
#include "platform/posix/system.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

class TempFolderTest : public ::testing::Test {
 protected:
  /// The native path of a scratch folder, without a trailing slash.
  static std::string Root(const testing_support::ScratchDir& scratch) {
    return scratch.Native().parent_path().string();
  }
  std::string Expected() const { return Root(scratch_) + "/orvela-" + std::to_string(geteuid()); }

  testing_support::ScratchDir scratch_;
};

TEST_F(TempFolderTest, MakesAPrivateFolderOfTheUser) {
  std::optional<std::string> folder = PrivateTempFolder(Root(scratch_));
  ASSERT_EQ(folder, Expected());
  EXPECT_TRUE(S_ISDIR(ModeOf(*folder)));
  EXPECT_EQ(ModeOf(*folder) & 0777, 0700u);
  EXPECT_EQ(PrivateTempFolder(Root(scratch_)), folder);  // used again
}

TEST_F(TempFolderTest, RefusesAPlantedSymlinkOrAnOpenFolder) {
  fs::create_directory(scratch_.Native("elsewhere"));
  chmod(scratch_.Native("elsewhere").c_str(), 0700);
  fs::create_directory_symlink(scratch_.Native("elsewhere"), Expected());
  std::optional<std::string> folder = PrivateTempFolder(Root(scratch_));
  ASSERT_TRUE(folder);
  EXPECT_NE(*folder, Expected());
  EXPECT_EQ(fs::path(*folder).parent_path(), Root(scratch_));
  EXPECT_EQ(ModeOf(*folder) & 0777, 0700u);
  EXPECT_TRUE(fs::is_empty(scratch_.Native("elsewhere")));

  // A folder others may enter is not used either (nor changed).
  testing_support::ScratchDir other;
  const std::string open_folder = Root(other) + "/orvela-" + std::to_string(geteuid());
  fs::create_directory(open_folder);
  chmod(open_folder.c_str(), 0777);
  folder = PrivateTempFolder(Root(other));
  ASSERT_TRUE(folder);
  EXPECT_NE(*folder, open_folder);
  EXPECT_EQ(ModeOf(open_folder) & 0777, 0777u);
}

TEST_F(TempFolderTest, TempPathIsTheCoreFormWithABackslash) {
  // TMPDIR is read when the folder is first chosen, so only the form is
  // checked here: the process may have chosen its folder before.
  PosixSystem system;
  std::string path = system.TempPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '\\');
  EXPECT_EQ(path.back(), '\\');
  EXPECT_EQ(path.find('/'), std::string::npos);
  std::optional<std::string> native = UserTempFolder();
  ASSERT_TRUE(native);
  EXPECT_TRUE(IsPrivateFolder(*native));
}

}  // namespace
}  // namespace platform::posix
