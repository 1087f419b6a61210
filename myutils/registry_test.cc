// Reading string values: what counts as missing, and where the text ends.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "myutils/MyUtils.h"

namespace {

/// Values by name, the same under every key; records the keys asked.
class FakeRegistry : public platform::Registry {
 public:
  std::map<std::string, std::string, std::less<>> values;
  std::vector<RegKey> queried;

  RegKey OpenKey(RegKey, std::string_view, uint32_t) override { return 0x1234; }
  void CloseKey(RegKey) override {}
  std::optional<std::string> QueryValue(RegKey key, std::string_view name,
                                        uint32_t* type) override {
    queried.push_back(key);
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    *type = platform::kRegSz;
    return it->second;
  }
};

class RegistryTest : public ::testing::Test {
 protected:
  FakeRegistry registry_;
  platform::ScopedServices services_{{nullptr, &registry_, nullptr, nullptr, nullptr}};
  static constexpr RegKey kKey = 0x1234;
};

TEST_F(RegistryTest, ReadStrGivesTheTextOrTheDefault) {
  registry_.values = {
      {"Empty", ""},
      {"EmptyString", std::string("\0", 1)},
      {"Path", std::string("C:\\\x95\x5c\0", 6)},  // C:\表 with its NUL
      {"NoNul", "abc"},
      {"TwoStrings", std::string("ab\0cd\0", 6)},
  };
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
  for (const Case& c : cases) EXPECT_EQ(RegReadStr(kKey, c.name, "def"), c.expected) << c.name;
}

TEST_F(RegistryTest, TheNullKeyGivesTheDefaultWithoutAsking) {
  registry_.values = {{"InstallPath", std::string("C:\\x\0", 5)}};
  EXPECT_EQ(RegReadStr(platform::kNoKey, "InstallPath", "def"), "def");
  EXPECT_TRUE(registry_.queried.empty());
}

}  // namespace
