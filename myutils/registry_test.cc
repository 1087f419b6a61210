// Reading string values: what counts as missing, and where the text ends.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "myutils/MyUtils.h"
#include "platform/testing/fake_registry.h"

namespace {

using platform::kHkeyCurrentUser;
using platform::kKeyRead;

class RegistryTest : public ::testing::Test {
 protected:
  static constexpr char kKey[] = "Software\\Test";
  platform::testing::FakeRegistry registry_;
  // Only the registry slot of the platform services is filled, with the fake, for the life of each
  // test.
  platform::ScopedServices services_{{nullptr, &registry_, nullptr, nullptr, nullptr}};
};

TEST_F(RegistryTest, ReadStrGivesTheTextOrTheDefault) {
  const std::pair<const char*, std::string> values[] = {
      {"Empty", ""},
      {"EmptyString", std::string("\0", 1)},
      {"Path", std::string("C:\\\x95\x5c\0", 6)},  // C:\表 with its NUL
      {"NoNul", "abc"},
      {"TwoStrings", std::string("ab\0cd\0", 6)},
  };
  // Each value is stored as the raw bytes given, terminating NULs included.
  for (const auto& [name, data] : values) registry_.SetValue(kHkeyCurrentUser, kKey, name, data);
  // Opened after the values are set, so every value below is there to be queried.
  const RegKey key = RegOpen(kHkeyCurrentUser, kKey, kKeyRead);
  ASSERT_TRUE(key);
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"Missing", "def"},
      {"Empty", "def"},      // no data at all counts as missing
      {"EmptyString", ""},   // an empty string is a value
      {"Path", "C:\\\x95\x5c"},
      {"NoNul", "abc"},      // taken whole
      {"TwoStrings", "ab"},  // up to the first NUL
  };
  // "Path" keeps the 0x5C trail byte of its double-byte character, since only a NUL ends the text.
  for (const Case& c : cases) EXPECT_EQ(RegReadStr(key, c.name, "def"), c.expected) << c.name;
}

TEST_F(RegistryTest, TheNullKeyGivesTheDefaultWithoutAsking) {
  registry_.SetValue(kHkeyCurrentUser, kKey, "InstallPath", std::string("C:\\x\0", 5));
  const RegKey missing = RegOpen(kHkeyCurrentUser, "Software\\Missing", kKeyRead);
  EXPECT_FALSE(missing);
  EXPECT_EQ(RegReadStr(missing, "InstallPath", "def"), "def");
  // A default-constructed RegKey is null as well.
  EXPECT_EQ(RegReadStr(RegKey(), "InstallPath", "def"), "def");
  // The fake records each value lookup in queried, so an empty record shows both reads gave the
  // default without a lookup.
  EXPECT_TRUE(registry_.queried.empty());
}

TEST_F(RegistryTest, AKeyIsClosedOnceByWhicheverOwnerHoldsItLast) {
  registry_.SetValue(kHkeyCurrentUser, kKey, "InstallPath", std::string("C:\\x\0", 5));
  {
    RegKey first = RegOpen(kHkeyCurrentUser, kKey, kKeyRead);
    ASSERT_TRUE(first);
    // OpenKeys counts the keys open at the fake.
    EXPECT_EQ(registry_.OpenKeys(), 1u);
    RegKey moved = std::move(first);
    EXPECT_FALSE(first);  // the moved-from owner is empty
    EXPECT_EQ(RegReadStr(moved, "InstallPath", "def"), "C:\\x");
    // Assigning over an open key closes it.
    moved = RegOpen(kHkeyCurrentUser, kKey, kKeyRead);
    // Still one: the old key was closed as the new one was taken.
    EXPECT_EQ(registry_.OpenKeys(), 1u);
    EXPECT_EQ(RegReadStr(moved, "InstallPath", "def"), "C:\\x");
  }
  // Leaving the scope closes the key of the last owner; the moved-from one closes nothing.
  EXPECT_EQ(registry_.OpenKeys(), 0u);

  RegKey closed = RegOpen(kHkeyCurrentUser, kKey, kKeyRead);
  closed.Close();
  // Close leaves the owner null, so the read below gives the default.
  EXPECT_FALSE(closed);
  EXPECT_EQ(registry_.OpenKeys(), 0u);
  EXPECT_EQ(RegReadStr(closed, "InstallPath", "def"), "def");
}

}  // namespace
