#include <sched.h>

#include <gtest/gtest.h>

#include "platform/posix/system.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

TEST(RunProcessTest, WaitsAndGivesTheExitCode) {
  PosixSystem system;
  EXPECT_EQ(system.RunProcess("\\bin\\sh -c \"exit 3\"", 1, true), 3);
  EXPECT_EQ(system.RunProcess("sh -c \"exit 0\"", 1, true), 0);  // found on PATH
  EXPECT_EQ(system.RunProcess("sh -c \"kill -9 $$\"", 1, true), 128 + 9);
}

TEST(RunProcessTest, MapsTheProgramPathAndPassesArgumentsAsUtf8) {
  testing_support::ScratchDir scratch;
  std::filesystem::create_directory(scratch.Native("\xe8\xa1\xa8"));  // 表
  std::filesystem::create_symlink("/bin/sh", scratch.Native("\xe8\xa1\xa8/sh"));
  // The program's folder 表 is 0x95 0x5C: its second byte is no separator.
  std::string sh = "\"";  // appended, not "\"" + ...: g++ 12 -O2 warns falsely there
  sh += scratch.Path("\x95\x5c\\sh");
  sh += '"';
  PosixSystem system;
  EXPECT_EQ(system.RunProcess(sh + " -c \"exit 4\"", 1, true), 4);

  // Arguments with blanks and quotes; one ending in 表, right before the
  // closing quote, must not escape it.
  const std::string out = scratch.Native("out").string();
  const std::string script = "\"printf '%s|%s' \\\"$0\\\" \\\"$1\\\" > " + out + "\"";
  ASSERT_EQ(system.RunProcess(sh + " -c " + script + " \"say \\\"hi\\\"\" \"x\x95\x5c\"", 1, true),
            0);
  EXPECT_EQ(scratch.Read("out"), "say \"hi\"|x\xe8\xa1\xa8");
}

TEST(RunProcessTest, StartsWithoutWaiting) {
  testing_support::ScratchDir scratch;
  PosixSystem system;
  const std::string done = scratch.Native("done").string();
  EXPECT_EQ(system.RunProcess("\\bin\\sh -c \"echo x > " + done + "; exit 5\"", 1, false), 0);
  // It ran: wait for its mark (bounded by the test's time-out).
  while (scratch.Read("done") != "x\n") sched_yield();
}

TEST(RunProcessTest, MinusOneWhenNothingCanStart) {
  PosixSystem system;
  EXPECT_EQ(system.RunProcess("", 1, true), -1);
  EXPECT_EQ(system.RunProcess("\\no\\such\\program", 1, true), -1);
  EXPECT_EQ(system.RunProcess("no-such-program-anywhere", 1, false), -1);
  EXPECT_EQ(system.RunProcess("\\bin\\sh \x85\x40", 1, true), -1);  // no character
}

}  // namespace
}  // namespace platform::posix
