// The library's composite file routines over the real Win32 file system:
// the retries and orders they rely on are the system's, not a fake's.
#include <gtest/gtest.h>

#include "myutils/MyUtils.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/texts.h"

namespace {

using wintest::ScratchDir;
namespace texts = wintest::texts;

TEST(FileRoutinesOnWin32, DeleteFileAnyClearsReadOnlyAndRetries) {
  ScratchDir dir;
  dir.Write("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesA(dir.Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // The first DeleteFileA is refused; that is what makes the retry run.
  ASSERT_FALSE(DeleteFileA(dir.Path("ro.txt").c_str()));
  // The refusal must be access denied, since that is the case the routine retries.
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  EXPECT_TRUE(DeleteFileAny(dir.Path("ro.txt")));
  EXPECT_EQ(GetFileAttributesA(dir.Path("ro.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // A file that is already gone counts as a failure, not a success.
  EXPECT_FALSE(DeleteFileAny(dir.Path("ro.txt"))) << "already gone";
}

TEST(FileRoutinesOnWin32, RemoveDirAnyRemovesOnlyEmptyFolders) {
  ScratchDir dir;
  ASSERT_TRUE(CreateDirectoryA(dir.Path("full").c_str(), nullptr));
  dir.Write("full\\item", "");
  // A folder that still holds a file is refused and left in place.
  EXPECT_FALSE(RemoveDirAny(dir.Path("full")));
  EXPECT_TRUE(IsDirectory(dir.Path("full")));
  ASSERT_TRUE(DeleteFileAny(dir.Path("full\\item")));
  EXPECT_TRUE(RemoveDirAny(dir.Path("full")));
  EXPECT_FALSE(IsDirectory(dir.Path("full")));
}

TEST(FileRoutinesOnWin32, AFolderThatIsNotEmptyKeepsItsAttributes) {
  // Only access denied clears them: not a folder with something in it.
  ScratchDir dir;
  ASSERT_TRUE(CreateDirectoryA(dir.Path("mine").c_str(), nullptr));
  dir.Write("mine\\notes.txt", "");
  ASSERT_TRUE(SetFileAttributesA(dir.Path("mine").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(RemoveDirAny(dir.Path("mine")));
  // The hidden attribute is still set after the refused removal.
  EXPECT_TRUE(GetFileAttributesA(dir.Path("mine").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileRoutinesOnWin32, MoveFileByCopyReplacesTheTargetAndRemovesTheSource) {
  ScratchDir dir;
  dir.Write("from", "fresh");
  dir.Write("to", "stale contents");
  // The read-only source makes deleting it after the copy go through the retry.
  ASSERT_TRUE(SetFileAttributesA(dir.Path("from").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(MoveFileByCopy(dir.Path("from"), dir.Path("to")));
  EXPECT_EQ(dir.Read("to"), "fresh");
  EXPECT_EQ(dir.Read("from"), "<missing>") << "read-only source deleted by the retry";
  // With the source gone, the move fails and the target keeps its contents.
  EXPECT_FALSE(MoveFileByCopy(dir.Path("from"), dir.Path("to")));
  EXPECT_EQ(dir.Read("to"), "fresh");
}

TEST(FileRoutinesOnWin32, MakeDirTreeThroughShiftJisNames) {
  ScratchDir dir;
  // 表\ソフト\予定表: each level ends in the byte 0x5C.
  std::string deep = dir.Path(texts::kHyou) + "\\" + texts::kSofuto + "\\" + texts::kYoteihyou;
  // The trailing backslash is accepted.
  EXPECT_TRUE(MakeDirTree(deep + "\\"));
  // The check goes through the wide names, so it does not depend on the system's ANSI code page.
  std::wstring wide = dir.WidePath(texts::kHyouWide) + L"\\" + texts::kSofutoWide + L"\\" +
                      texts::kYoteihyouWide;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_TRUE(MakeDirTree(deep)) << "already there";

  dir.Write("blocker", "");
  // A file where a folder should be stops the tree from being made.
  EXPECT_FALSE(MakeDirTree(dir.Path("blocker\\below")));
}

TEST(FileRoutinesOnWin32, FileExistsAtSeesFilesOnly) {
  ScratchDir dir;
  std::string name = dir.Path(texts::kSofuto);
  EXPECT_FALSE(FileExistsAt(name));
  dir.Write(texts::kSofuto, "");
  EXPECT_TRUE(FileExistsAt(name));
  // The scratch folder itself is a folder, so it does not count as a file.
  EXPECT_FALSE(FileExistsAt(dir.Path()));
}

}  // namespace
