/*
 * Tests the name encoding, then puts lock files in a scratch folder. It checks that a mutex counts
 * as existing exactly while some descriptor of this process or another one holds it.
 */
#include "platform/posix/named_mutex.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/system.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

TEST(NamedMutexTest, EncodesNamesIntoSafeFileNames) {
  EXPECT_EQ(EncodeMutexName("Orvela Installer Mutex"), "Orvela%20Installer%20Mutex");
  EXPECT_EQ(EncodeMutexName("../x/.y"), "%2E%2E%2Fx%2F%2Ey");
  // '%' is itself escaped, and each byte of a double-byte character is escaped on its own.
  EXPECT_EQ(EncodeMutexName("a%b\\\x95\x5c"), "a%25b%5C%95%5C");
  EXPECT_NE(EncodeMutexName("a b"), EncodeMutexName("a%20b"));
}

TEST(NamedMutexTest, ExistsWhileAnyHolderKeepsIt) {
  testing_support::ScratchDir scratch;
  // The lock files go in the folder that holds the scratch path.
  const std::string folder = scratch.Native().parent_path().string();
  bool existed = true;
  auto first = OpenNamedMutex(folder, "m", &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  auto second = OpenNamedMutex(folder, "m", &existed);
  ASSERT_TRUE(second);
  EXPECT_TRUE(existed);
  auto other_name = OpenNamedMutex(folder, "n", &existed);
  EXPECT_FALSE(existed);

  first.reset();  // the second holder keeps it in existence
  // The returned mutex is a temporary released at the end of this statement, so it does not keep
  // the name alive for the check below.
  EXPECT_TRUE(OpenNamedMutex(folder, "m", &existed));
  EXPECT_TRUE(existed);
  second.reset();
  EXPECT_TRUE(OpenNamedMutex(folder, "m", &existed));
  EXPECT_FALSE(existed);
}

TEST(NamedMutexTest, SeesAMutexHeldByAnotherProcess) {
  testing_support::ScratchDir scratch;
  const std::string folder = scratch.Native().parent_path().string();
  int ready[2], finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child opens the mutex first and reports through ready whether it was new. It then waits on
  // finish, so it still holds the mutex while the parent checks.
  if (child == 0) {
    bool existed;
    auto held = OpenNamedMutex(folder, "shared", &existed);
    char byte = held && !existed ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(finish[0], &byte, 1);  // hold it until the parent is done
    // _exit skips the exit handlers and static destructors of the forked copy of the test process.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');

  bool existed = false;
  EXPECT_TRUE(OpenNamedMutex(folder, "shared", &existed));
  EXPECT_TRUE(existed);

  // Once the other process has ended, its hold is gone.
  ASSERT_EQ(write(finish[1], "x", 1), 1);
  int status;
  // Waiting for the child makes sure its descriptors, and with them its shared lock, are closed
  // before the next open.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(OpenNamedMutex(folder, "shared", &existed));
  EXPECT_FALSE(existed);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST(NamedMutexTest, SystemKeepsItsMutexesInThePrivateTempFolder) {
  PosixSystem system;
  bool existed = true;
  auto mutex = system.CreateNamedMutex("orvela test mutex", &existed);
  ASSERT_TRUE(mutex);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(system.CreateNamedMutex("orvela test mutex", &existed));
  EXPECT_TRUE(existed);
}

}  // namespace
}  // namespace platform::posix
