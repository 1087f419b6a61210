// The registry backend and the library's RegOpen / RegReadStr against values
// this test writes itself with the system's own calls.
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "myutils/MyUtils.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/windows_support.h"

namespace {

using platform::win32::ScopedRegKey;
using platform::win32::Win32Registry;
namespace texts = wintest::texts;

/// A key of its own under HKEY_CURRENT_USER, deleted with its values at the
/// end.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the key name keeps test processes that run at the same time from sharing
    // one key.
    subkey_ = "Software\\OrvelaTests\\Registry" + std::to_string(GetCurrentProcessId());
    // The key is created, or opened if it exists, with full access. A failure here is fatal in
    // SetUp, so the test body does not run.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, key_.Receive(), nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // The parent is deleted second because RegDeleteKeyA removes only a key with no subkeys. The
    // parent stays while another process's key is still under it.
    RegDeleteKeyA(HKEY_CURRENT_USER, subkey_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OrvelaTests");
  }
  // Stores the bytes exactly as given, so a caller adds any terminating NUL to the data itself, as
  // the 11-byte "C:\\Orvela\0" does.
  void SetA(const char* name, DWORD type, std::string_view data) {
    ASSERT_EQ(RegSetValueExA(key_.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  // The byte count covers the text plus one terminating wchar_t. For example, 4 characters give (4
  // + 1) * 2 = 10 bytes.
  void SetWide(const wchar_t* name, std::wstring_view text) {
    ASSERT_EQ(RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  std::string subkey_;
  ScopedRegKey key_;
  Win32Registry registry_;
};

TEST_F(RegistryTest, StringValuesComeBackAsTheAnsiCallDeliversThem) {
  SetA("InstallPath", REG_SZ, std::string("C:\\Orvela\0", 11));
  // Written as UTF-16, read through the A call: Shift-JIS bytes and a NUL.
  SetWide(L"Japanese", std::wstring(L"C:\\") + texts::kYoteihyouWide);
  // A single NUL byte: an empty REG_SZ that still carries its terminator.
  SetA("Empty", REG_SZ, std::string_view("", 1));

  platform::RegKey key = registry_.OpenKey(platform::kHkeyCurrentUser, subkey_, platform::kKeyRead);
  ASSERT_TRUE(key);
  uint32_t type = 0;
  // QueryValue returns the stored bytes including the NUL, not a C string.
  EXPECT_EQ(registry_.QueryValue(key.handle(), "InstallPath", &type), std::string("C:\\Orvela\0", 11));
  EXPECT_EQ(type, platform::kRegSz);
  // Read through the ANSI view, the UTF-16 value comes back as Shift-JIS bytes followed by a
  // single NUL byte.
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Japanese", nullptr),
            std::string("C:\\") + texts::kYoteihyou + std::string(1, '\0'));
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Empty", nullptr), std::string(1, '\0'));
  // A missing value is nullopt, which is distinct from the one-NUL string of "Empty".
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Missing", &type), std::nullopt);
}

TEST_F(RegistryTest, OtherTypesComeBackAsRawBytesWithTheirType) {
  // 42 as a little-endian DWORD.
  SetA("Number", REG_DWORD, std::string("\x2a\x00\x00\x00", 4));
  SetA("Blob", REG_BINARY, std::string("\x01\x00\x02", 3));
  platform::RegKey key = registry_.OpenKey(platform::kHkeyCurrentUser, subkey_, platform::kKeyRead);
  ASSERT_TRUE(key);
  uint32_t type = 0;
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Number", &type), std::string("\x2a\x00\x00\x00", 4));
  EXPECT_EQ(type, static_cast<uint32_t>(REG_DWORD));
  EXPECT_EQ(registry_.QueryValue(key.handle(), "Blob", &type), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(type, static_cast<uint32_t>(REG_BINARY));
}

TEST_F(RegistryTest, MissingKeysOpenAsTheNullKey) {
  platform::RegKey missing =
      registry_.OpenKey(platform::kHkeyCurrentUser, subkey_ + "\\Missing", platform::kKeyRead);
  EXPECT_FALSE(missing);
  // Querying the null key gives nullopt rather than a value.
  EXPECT_EQ(registry_.QueryValue(platform::kNoKey, "InstallPath", nullptr), std::nullopt);
  missing.Close();  // harmless
}

// What the installer does with the host application's install path.
TEST_F(RegistryTest, LibraryReadsStringsAndFallsBackToTheDefault) {
  SetA("InstallPath", REG_SZ, std::string("C:\\Orvela\0", 11));
  SetA("Empty", REG_SZ, std::string_view("", 1));
  // Three bytes of a non-string type, with no terminator.
  SetA("Unterminated", REG_BINARY, "abc");

  RegKey key = RegOpen(platform::kHkeyCurrentUser, subkey_, platform::kKeyRead);
  ASSERT_TRUE(key);
  // RegReadStr drops the stored trailing NUL.
  EXPECT_EQ(RegReadStr(key, "InstallPath", "default"), "C:\\Orvela");
  EXPECT_EQ(RegReadStr(key, "Missing", "default"), "default");
  EXPECT_EQ(RegReadStr(key, "Empty", "default"), "") << "an empty string is a value";
  // A REG_BINARY value without a NUL is still read as a string.
  EXPECT_EQ(RegReadStr(key, "Unterminated", "default"), "abc");
  key.Close();
  EXPECT_EQ(RegReadStr(key, "InstallPath", "default"), "default");  // closed

  RegKey missing = RegOpen(platform::kHkeyCurrentUser, subkey_ + "\\Missing", platform::kKeyRead);
  EXPECT_FALSE(missing);
  // A key that failed to open also reads as the default.
  EXPECT_EQ(RegReadStr(missing, "InstallPath", "default"), "default");
}

}  // namespace
