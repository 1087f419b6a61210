/*
 * Runs orvpack extract on packages built by the fixtures and checks what lands on disk: file
 * contents, a non-ASCII name, an empty folder, pre-extraction entries left in the package, the
 * restored write time and short relative targets. A file that is no package must fail with a
 * message.
 */
#include "tools/extract.h"

#include <gtest/gtest.h>

#include "tools/test_support.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;

TEST(Extract, InstallsTheCharacterFilesOnlyWithTheirTimes) {
  Sources sources;
  // An even second, so the DOS time keeps it exactly.
  sources.SetLocalTime("files/AB/CD-01/surface0.txt", {2003, 7, 14, 9, 30, 12, 0});
  ASSERT_FALSE(sources.Build().empty());
  testing_support::ScratchDir target;

  Outcome run = RunCommand({"extract", sources.dir.Native("out.exe").string(),
                        target.Native("install").string()});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(target.Read("install/AB/CD-01/surface0.txt"), std::string(3000, 's'));
  EXPECT_EQ(target.Read(std::string("install/AB/CD-01/") + kFaceUtf8), "face");
  EXPECT_TRUE(std::filesystem::is_directory(target.Native("install/AB/CD-01/empty")));
  // The pre-extraction entries stay in the package.
  EXPECT_FALSE(std::filesystem::exists(target.Native("install/$preextractdir$")));

  std::unique_ptr<platform::File> file = platform::Current().fs->Open(
      target.Path("install/AB/CD-01/surface0.txt"), platform::OpenMode::kReadShared);
  ASSERT_TRUE(file);
  platform::FileTime written;
  ASSERT_TRUE(file->GetTimes(nullptr, nullptr, &written));
  // The package holds local time, so the expected UTC comes from converting the same local time
  // through the platform.
  EXPECT_EQ(written, platform::Current().system->LocalToUtc({2003, 7, 14, 9, 30, 12, 0}));
}

TEST(Extract, MakesAShortRelativeFolder) {
  Sources sources;
  ASSERT_FALSE(sources.Build().empty());
  testing_support::ScratchDir target;
  const std::filesystem::path before = std::filesystem::current_path();
  // Relative names "y" and "ab/c" then land in target; names of one or two bytes are the ones
  // ExtractPackage prefixes with ".\" so the reader does not take them for a drive.
  std::filesystem::current_path(target.Native());
  for (const char* folder : {"y", "ab/c"}) {
    Outcome run = RunCommand({"extract", sources.dir.Native("out.exe").string(), folder});
    EXPECT_EQ(run.code, kExitOk) << folder << ": " << run.err;
    EXPECT_EQ(target.Read(std::string(folder) + "/AB/CD-01/surface0.txt"), std::string(3000, 's'))
        << folder;
  }
  // Reached even when an EXPECT above fails, since EXPECT does not return.
  std::filesystem::current_path(before);
}

TEST(Extract, FailsOnAFileThatIsNoPackage) {
  testing_support::ScratchDir dir;
  // Starts like an executable but holds no archive.
  dir.Write("plain.exe", "MZ only");
  Outcome run = RunCommand({"extract", dir.Native("plain.exe").string(), dir.Native("out").string()});
  EXPECT_EQ(run.code, kExitError);
  EXPECT_NE(run.err.find("cannot be opened as a package"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace orvpack
