/*
 * Tests how core paths map to native ones: drive letters under a fixed Wine prefix, backslashes
 * inside double-byte names, refused conversions and the HOME fallback. A last test writes a real
 * file through a drive path in a scratch prefix.
 */
#include "platform/posix/paths.h"

#include <gtest/gtest.h>

#include "platform/posix/file_system.h"
#include "platform/posix/scoped_env.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

struct MappingCase {
  const char* core;
  // nullopt where the core path does not convert.
  std::optional<std::string> native;  // "<prefix>" stands for the Wine prefix
};

TEST(NativePathTest, MapsDrivesSeparatorsAndDoubleByteNames) {
  // A fixed prefix keeps the expected drive paths independent of the environment.
  ScopedEnv prefix("WINEPREFIX", "/pfx");
  const MappingCase cases[] = {
      {"C:\\windows\\a.txt", "/pfx/dosdevices/c:/windows/a.txt"},
      {"c:\\windows", "/pfx/dosdevices/c:/windows"},
      {"Z:\\tmp\\x", "/pfx/dosdevices/z:/tmp/x"},
      {"D:", "/pfx/dosdevices/d:"},
      {"\\tmp\\x\\", "/tmp/x/"},
      {"rel\\name", "rel/name"},
      {"", ""},
      // 表 is 0x95 0x5C and ソ is 0x83 0x5C: their second byte is no separator.
      {"\\tmp\\\x95\x5c", "/tmp/\xe8\xa1\xa8"},
      {"\\tmp\\\x83\x5c\\x", "/tmp/\xe3\x82\xbd/x"},
      {"C:\\\x95\x5c\\\x95\x5c.txt", "/pfx/dosdevices/c:/\xe8\xa1\xa8/\xe8\xa1\xa8.txt"},
      // A lead byte without its second byte, and a code with no character.
      {"\\tmp\\a\x95", std::nullopt},
      {"\\tmp\\\x85\x40", std::nullopt},
      {"\\tmp\\\xff", std::nullopt},
  };
  for (const MappingCase& c : cases) EXPECT_EQ(NativePath(c.core), c.native) << c.core;
}

TEST(NativePathTest, WinePrefixDefaultsToHome) {
  // With WINEPREFIX unset, the prefix falls back to $HOME/.wine.
  ScopedEnv prefix("WINEPREFIX", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(WinePrefix(), "/home/someone/.wine");
  EXPECT_EQ(NativePath("C:\\x"), "/home/someone/.wine/dosdevices/c:/x");
}

TEST(CorePathTest, ConvertsBackAndRefusesNamesWithoutACode) {
  EXPECT_EQ(CorePath("/tmp/\xe8\xa1\xa8/x"), "\\tmp\\\x95\x5c\\x");
  EXPECT_EQ(CorePath("rel/name"), "rel\\name");
  EXPECT_EQ(CorePath("/tmp/\xf0\x9f\x98\x80"), std::nullopt);  // an emoji
}

TEST(NativePathTest, DriveLettersReachTheFilesOfTheWinePrefix) {
  testing_support::ScratchDir scratch;
  std::filesystem::create_directories(scratch.Native("prefix/dosdevices"));
  std::filesystem::create_directories(scratch.Native("prefix/drive_c"));
  // The relative target resolves from dosdevices to prefix/drive_c, the layout Wine uses.
  std::filesystem::create_directory_symlink("../drive_c", scratch.Native("prefix/dosdevices/c:"));
  ScopedEnv prefix("WINEPREFIX", scratch.Native("prefix").c_str());

  PosixFileSystem fs;
  Status status;
  // The core name holds 表, whose second byte 0x5C must not split the path.
  auto file = fs.Open("C:\\\x95\x5c.txt", OpenMode::kCreateAlways, &status);
  ASSERT_TRUE(file) << static_cast<int>(status);
  ASSERT_TRUE(file->Write("hello", 5));
  // Destroys the handle before the file is read back through its native path.
  file.reset();
  EXPECT_EQ(scratch.Read("prefix/drive_c/\xe8\xa1\xa8.txt"), "hello");
  // A lower-case drive letter reaches the same file, since NativePath lower-cases the letter.
  EXPECT_TRUE(fs.ProbeFile("c:\\\x95\x5c.txt"));
}

}  // namespace
}  // namespace platform::posix
