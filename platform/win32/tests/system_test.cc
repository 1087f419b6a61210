// The system services against the real API: folders, local time, named
// mutexes, processes and the locale's text operations.
#include "platform/win32/system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/windows_support.h"

namespace {

using platform::FileTime;
using platform::SystemTime;
using platform::win32::Win32System;
using wintest::ScratchDir;
namespace texts = wintest::texts;

/// The text in double quotes. (Built by appending: g++ 12 gives a false
/// -Wrestrict warning for a literal + std::string at -O2 and above.)
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text);
  quoted += '"';
  return quoted;
}

class Win32SystemTest : public ::testing::Test {
 protected:
  Win32System system_;
};

TEST_F(Win32SystemTest, TempPathIsAnExistingFolderEndingInABackslash) {
  std::string temp = system_.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  DWORD attributes = GetFileAttributesA(temp.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Win32SystemTest, ProgramPathNamesThisProgram) {
  std::string path = system_.ProgramPath();
  EXPECT_TRUE(path.ends_with("\\orvela_wintests.exe")) << path;
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32SystemTest, LocalTimeConvertsBackToTheSameFields) {
  const SystemTime local{2004, 2, 29, 23, 59, 58, 250};
  std::optional<FileTime> utc = system_.LocalToUtc(local);
  ASSERT_TRUE(utc);
  // Back through the inverse calls.
  FILETIME utc_time = platform::win32::FileTimeOf(utc->ticks), local_time;
  SYSTEMTIME fields;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc_time, &local_time));
  ASSERT_TRUE(FileTimeToSystemTime(&local_time, &fields));
  EXPECT_EQ(fields.wYear, 2004);
  EXPECT_EQ(fields.wMonth, 2);
  EXPECT_EQ(fields.wDay, 29);
  EXPECT_EQ(fields.wHour, 23);
  EXPECT_EQ(fields.wMinute, 59);
  EXPECT_EQ(fields.wSecond, 58);
  EXPECT_EQ(fields.wMilliseconds, 250);
}

TEST_F(Win32SystemTest, ImpossibleTimesAreRefused) {
  const SystemTime impossible[] = {
      {2003, 2, 29, 0, 0, 0, 0},      // not a leap year
      {2004, 13, 1, 0, 0, 0, 0},      // month
      {2004, 1, 1, 24, 0, 0, 0},      // hour
      {2004, 1, 1, 0, 60, 0, 0},      // minute
      {2004, 1, 1, 0, 0, 0, 1000},    // milliseconds
      {2004, 65536 + 1, 1, 0, 0, 0, 0},  // would be January as a 16-bit field
      {2004, -1, 1, 0, 0, 0, 0},
      {1600, 12, 31, 0, 0, 0, 0},     // before the FILETIME epoch
  };
  for (const SystemTime& t : impossible)
    EXPECT_FALSE(system_.LocalToUtc(t)) << t.year << "-" << t.month << "-" << t.day << " "
                                        << t.hour << ":" << t.minute << ":" << t.second << "."
                                        << t.milliseconds;
}

TEST_F(Win32SystemTest, NamedMutexTellsWhetherItExistedAndEndsWithItsHolder) {
  const std::string name = "Orvela Test Mutex " + std::to_string(GetCurrentProcessId());
  bool existed = true;
  auto first = system_.CreateNamedMutex(name, &existed);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(existed);
  auto second = system_.CreateNamedMutex(name, &existed);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(existed);
  second.reset();
  first.reset();
  auto third = system_.CreateNamedMutex(name, &existed);
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(existed) << "the handle was closed with its holder";
  // The mutex is not owned by its creator: another thread may take it.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
  ReleaseMutex(other);
  CloseHandle(other);
}

TEST_F(Win32SystemTest, RunProcessWaitsAndGivesTheExitCode) {
  EXPECT_EQ(system_.RunProcess("cmd.exe /c exit 7", SW_HIDE, true), 7);
  EXPECT_EQ(system_.RunProcess("cmd.exe /c exit 0", SW_HIDE, true), 0);
  EXPECT_EQ(system_.RunProcess("no-such-program-here.exe", SW_HIDE, true), -1);
  EXPECT_EQ(system_.RunProcess("no-such-program-here.exe", SW_HIDE, false), -1);
}

// The uninstaller starts its batch file by name, as WinExec would.
TEST_F(Win32SystemTest, RunProcessStartsABatchFileAndNeedNotWait) {
  ScratchDir dir;
  const std::string marker = dir.Path("done.txt");
  dir.Write("job.bat", "@echo off\r\necho ran> " + Quoted(marker) + "\r\n");
  EXPECT_EQ(system_.RunProcess(Quoted(dir.Path("job.bat")), SW_HIDE, true), 0);
  EXPECT_EQ(dir.Read("done.txt"), "ran\r\n");

  // Without waiting: 0 at once; the batch file's work is awaited here.
  DeleteFileA(marker.c_str());
  EXPECT_EQ(system_.RunProcess(Quoted(dir.Path("job.bat")), SW_HIDE, false), 0);
  for (int i = 0; i < 500 && dir.Read("done.txt") != "ran\r\n"; ++i) Sleep(20);
  EXPECT_EQ(dir.Read("done.txt"), "ran\r\n");
}

TEST_F(Win32SystemTest, TextEqualIsExactButLocaleAware) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"abc", "abc", true},
      {"abc", "ABC", false},  // case-sensitive
      {"abc", "abcd", false},
      {"", "", true},
      {texts::kYoteihyou, texts::kYoteihyou, true},
      {texts::kFullwidthA, "A", false},  // width-sensitive
      {std::string("a\0b", 3), std::string("a\0c", 3), false},  // lengths, not NULs
  };
  for (const Case& c : cases)
    EXPECT_EQ(system_.TextEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST_F(Win32SystemTest, LowerAnsiLowersLettersButNeverSecondBytes) {
  // ア is 0x83 0x41: its second byte is an 'A' and must stay one.
  const std::string text = std::string("ABC\\") + texts::kKatakanaA + texts::kHyou + "Z";
  const std::string lower = system_.LowerAnsi(text);
  EXPECT_EQ(lower, std::string("abc\\") + texts::kKatakanaA + texts::kHyou + "z");
  EXPECT_EQ(system_.LowerAnsi(""), "");
  // A fullwidth capital lowers to its fullwidth small letter, the same length.
  EXPECT_EQ(system_.LowerAnsi(texts::kFullwidthA), texts::kFullwidthSmallA);
}

TEST_F(Win32SystemTest, AnsiAndWideConvertBothWays) {
  const std::u16string wide = u"C:\\\u4e88\u5b9a\u8868";  // C:\予定表
  const std::string ansi = std::string("C:\\") + texts::kYoteihyou;
  EXPECT_EQ(system_.AnsiToWide(ansi), wide);
  EXPECT_EQ(system_.WideToAnsi(wide), ansi);
  EXPECT_EQ(system_.AnsiToWide(""), u"");
  // A character with no Shift-JIS code becomes '?'.
  EXPECT_EQ(system_.WideToAnsi(u"a\u0101b"), "a?b");
}

}  // namespace
