/*
 * Exercises PosixRegistry against a scratch Wine prefix. The fixture writes user.reg and
 * system.reg and points WINEPREFIX at their folder for each test. The tests then open keys, query
 * values, and rewrite or delete the files. scratch_ is declared first so that it exists before
 * prefix_ asks it for the folder's path.
 */
#include "platform/posix/registry.h"

#include <gtest/gtest.h>

#include "platform/posix/scoped_env.h"
#include "tests/scratch.h"

namespace platform::posix {
namespace {

class PosixRegistryTest : public ::testing::Test {
 protected:
  PosixRegistryTest() : prefix_("WINEPREFIX", scratch_.Native("prefix").c_str()) {
    // Each value covers one data form: an \x escape naming one UTF-16 unit, a dword, a type-2 text
    // through str(2), and Latin with é, which has no code-page-932 form.
    scratch_.Write("prefix/user.reg",
                   "WINE REGISTRY Version 2\n"
                   "[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1700000000\n"
                   "\"InstallPath\"=\"C:\\\\\\x8868\\\\Orvela\"\n"
                   "\"Count\"=dword:00000007\n"
                   "\"Path\"=str(2):\"%WINDIR%\"\n"
                   "\"Latin\"=\"C:\\\\R1\\\\Jos\\x00e9\\\\Host\\\\\"\n");
    scratch_.Write("prefix/system.reg",
                   "WINE REGISTRY Version 2\n"
                   "[Software\\\\Machine] 1700000000\n"
                   "@=\"default\"\n");
  }

  testing_support::ScratchDir scratch_;
  ScopedEnv prefix_;
  PosixRegistry registry_;
};

TEST_F(PosixRegistryTest, QueriesGiveWhatRegQueryValueExADelivers) {
  // Mixed case in the path and in value names still finds the key, because both sides are folded
  // before comparing.
  RegKey key = registry_.OpenKey(kHkeyCurrentUser, "software\\QUENTARO\\OrvelaDeskSuite", kKeyRead);
  ASSERT_TRUE(key);
  uint32_t type = 0;
  // The 13 bytes are C, colon, backslash, the two bytes of the one character, backslash, six
  // letters and the NUL.
  EXPECT_EQ(registry_.QueryValue(key.handle(), "installpath", &type),
            std::string("C:\\\x95\x5c\\Orvela\0", 13));  // code page 932 and the NUL
  EXPECT_EQ(type, kRegSz);
  // Dword data stay raw little-endian bytes, so 7 comes back as 07 00 00 00.
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Count", &type), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(type, 4u);
  // Type 2 is a text type too, so it is converted and keeps its NUL (9 bytes), with %WINDIR% left
  // unexpanded.
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Path", &type), std::string("%WINDIR%\0", 9));
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Missing", &type), std::nullopt);
  // é has no code in code page 932: the value is as good as missing, never
  // "Jos?" (a wildcard in a path).
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Latin", &type), std::nullopt);
  // The handle is saved before Close, so the query after it checks that the entry was erased from
  // opened_.
  const RegHandle handle = key.handle();
  key.Close();
  EXPECT_EQ(registry_.QueryValue(handle, "Count", &type), std::nullopt);  // closed

  RegKey machine = registry_.OpenKey(kHkeyLocalMachine, "Software\\Machine", kKeyRead);
  ASSERT_TRUE(machine);
  // The empty name reaches the default value written as @ in system.reg.
  EXPECT_EQ(registry_.QueryValue(machine.handle(), "", nullptr), std::string("default\0", 8));
  // This key exists only in user.reg, so it is not found under HKEY_LOCAL_MACHINE: each root reads
  // its own file.
  EXPECT_FALSE(registry_.OpenKey(kHkeyLocalMachine, "Software\\Quentaro", kKeyRead));
}

TEST_F(PosixRegistryTest, OpensStepByStepAndRefusesMissingKeys) {
  RegKey software = registry_.OpenKey(kHkeyCurrentUser, "Software", kKeyRead);
  ASSERT_TRUE(software);  // listed only as a parent
  RegKey suite = registry_.OpenKey(software.handle(), "Quentaro\\OrvelaDeskSuite", kKeyRead);
  ASSERT_TRUE(suite);
  EXPECT_TRUE(registry_.QueryValue(suite.handle(), "Count", nullptr));
  // A prefix of a key's name is not a key, because HasKey matches whole components.
  EXPECT_FALSE(registry_.OpenKey(kHkeyCurrentUser, "Software\\Quent", kKeyRead));
  EXPECT_FALSE(registry_.OpenKey(kHkeyCurrentUser, "Software\\\x85\x40", kKeyRead));
  // A handle that is neither a root nor an opened key is refused.
  EXPECT_FALSE(registry_.OpenKey(12345, "Software", kKeyRead));
  EXPECT_EQ(registry_.QueryValue(kNoKey, "Count", nullptr), std::nullopt);
}

TEST_F(PosixRegistryTest, ReadsTheFileAgainWhenItChanged) {
  RegKey key = registry_.OpenKey(kHkeyCurrentUser, "Software\\Quentaro\\OrvelaDeskSuite", kKeyRead);
  ASSERT_TRUE(key);
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Count", nullptr), std::string("\x07\0\0\0", 4));
  // Rewriting the file changes its stamp, so the next query on the same handle sees the new value
  // without reopening the key.
  scratch_.Write("prefix/user.reg",
                 "WINE REGISTRY Version 2\n"
                 "[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1700000001\n"
                 "\"Count\"=dword:00000008\n");
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Count", nullptr), std::string("\x08\0\0\0", 4));
  // Once the file is gone, Load drops its keys: old handles find nothing, and even a parent key
  // cannot be opened.
  std::filesystem::remove(scratch_.Native("prefix/user.reg"));
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Count", nullptr), std::nullopt);
  EXPECT_FALSE(registry_.OpenKey(kHkeyCurrentUser, "Software", kKeyRead));
}

}  // namespace
}  // namespace platform::posix
