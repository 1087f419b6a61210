/*
 * Checks ParseWineRegistry, RegistryHive lookups and FoldRegistryName on small in-memory texts.
 * FileWith wraps each value line in a file with the header, notes and one key, so each case tests
 * only how its own line parses. Expected text data are built by Utf16 as UTF-16LE bytes, with the
 * terminating NUL counted in each literal's length.
 */
#include "platform/posix/registry_text.h"

#include <gtest/gtest.h>

namespace platform::posix {
namespace {

// Uses the same little-endian layout as the parser's text data, two bytes per unit.
std::string Utf16(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

/// A registry file with one key holding one value line.
std::string FileWith(const std::string& value_line) {
  // The ;; and # notes and the blank lines around the key check that such lines are passed over.
  return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\n\n#arch=win32\n\n"
         "[Software\\\\Test] 1700000000\n#time=1d9e0a1b2c3d4e5\n" +
         value_line + "\n";
}

struct ValueCase {
  const char* line;
  std::u16string name;                  // folded
  std::optional<RegistryValue> value;   // nullopt: the line gives no value
};

TEST(ParseWineRegistryTest, ReadsEveryKindOfValue) {
  // Each expected length counts the NUL the parser appends, so text is 5 units and 10 bytes.
  // hex(b) gives type 11, the continued hex(2) list joins over two backslash lines, and an escaped
  // quote stays part of the name.
  const ValueCase cases[] = {
      {"\"Name\"=\"text\"", u"name", RegistryValue{1, Utf16(std::u16string(u"text\0", 5))}},
      {"@=\"default\"", u"", RegistryValue{1, Utf16(std::u16string(u"default\0", 8))}},
      {"\"E\"=\"a\\\\b\\\"c\\n\\r\\t\"", u"e",
       RegistryValue{1, Utf16(std::u16string(u"a\\b\"c\n\r\t\0", 9))}},
      {"\"U\"=\"\\x8868\\x5c!\"", u"u", RegistryValue{1, Utf16(std::u16string(u"\u8868\\!\0", 4))}},
      {"\"U8\"=\"\xe8\xa1\xa8\"", u"u8", RegistryValue{1, Utf16(std::u16string(u"\u8868\0", 2))}},
      {"\"Nul\"=\"a\\0b\"", u"nul", RegistryValue{1, Utf16(std::u16string(u"a\0b\0", 4))}},
      {"\"X\"=str(2):\"%PATH%\"", u"x", RegistryValue{2, Utf16(std::u16string(u"%PATH%\0", 7))}},
      {"\"M\"=str(7):\"a\\0\"", u"m", RegistryValue{7, Utf16(std::u16string(u"a\0\0", 3))}},
      {"\"D\"=dword:0000012c", u"d", RegistryValue{4, std::string("\x2c\x01\x00\x00", 4)}},
      {"\"B\"=hex:01,ff,00", u"b", RegistryValue{3, std::string("\x01\xff\x00", 3)}},
      {"\"B0\"=hex:", u"b0", RegistryValue{3, ""}},
      {"\"Q\"=hex(b):01,00,00,00,00,00,00,00", u"q",
       RegistryValue{11, std::string("\x01\0\0\0\0\0\0\0", 8)}},
      {"\"L\"=hex(2):41,00,\\\n  42,00,\\\n  00,00", u"l",
       RegistryValue{2, Utf16(std::u16string(u"AB\0", 3))}},
      {"\"Quote\\\"d\"=\"q\"", u"quote\"d", RegistryValue{1, Utf16(std::u16string(u"q\0", 2))}},
      // Lines that give nothing.
      {"\"Bad\"=dword:", u"bad", std::nullopt},
      {"\"Bad\"=hex:0g", u"bad", std::nullopt},
      {"\"Bad\"=\"unterminated", u"bad", std::nullopt},
      {"\"Bad\"=-", u"bad", std::nullopt},
      {"#\"Bad\"=\"note\"", u"bad", std::nullopt},
  };
  // Every case has the header and so parses to a hive; only Find shows whether the line gave a
  // value.
  for (const ValueCase& c : cases) {
    std::optional<RegistryHive> hive = ParseWineRegistry(FileWith(c.line));
    ASSERT_TRUE(hive) << c.line;
    const RegistryValue* value = hive->Find(u"software\\test", c.name);
    if (!c.value) {
      EXPECT_EQ(value, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(value, nullptr) << c.line;
    EXPECT_EQ(*value, *c.value) << c.line;
  }
}

TEST(ParseWineRegistryTest, KeysMatchWithoutCaseAndParentsExist) {
  // CRLF line ends, a value before any key, #time and #link notes, and a key path with an \x
  // escape and an escaped ] test line splitting and section parsing together.
  const std::string text =
      "WINE REGISTRY Version 2\r\n"
      "\"Orphan\"=\"before any key\"\r\n"
      "[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1700000000\r\n"
      "#time=1d9e0a1b2c3d4e5\r\n"
      "\"InstallPath\"=\"C:\\\\Program Files\\\\Orvela\"\r\n"
      "\r\n"
      "[Software\\\\\\x8868\\\\Sub\\]Key] 1700000000\r\n"
      "#link\r\n"
      "\"A\"=dword:00000001\r\n";
  std::optional<RegistryHive> hive = ParseWineRegistry(text);
  ASSERT_TRUE(hive);
  // The lookup path is folded here, as every caller must; the stored path was folded when parsed.
  const std::u16string key = FoldRegistryName(u"SOFTWARE\\quentaro\\ORVELADESKSUITE");
  ASSERT_NE(hive->Find(key, u"installpath"), nullptr);
  EXPECT_EQ(hive->Find(key, u"installpath")->data,
            Utf16(std::u16string(u"C:\\Program Files\\Orvela\0", 24)));
  EXPECT_NE(hive->Find(u"software\\\u8868\\sub]key", u"a"), nullptr);

  // software and software\quentaro are not listed in the text but exist as parents, and the empty
  // path is the root.
  for (const char16_t* present : {u"", u"software", u"software\\quentaro", u"software\\\u8868"})
    EXPECT_TRUE(hive->HasKey(present)) << std::string(present, present + 1);
  // soft is only a prefix of a component and orvela only a prefix of the last one, so neither is a
  // key.
  for (const char16_t* absent : {u"soft", u"software\\quentaro\\orvela", u"other"})
    EXPECT_FALSE(hive->HasKey(absent));
  // The value before the first key has no key to go to and is dropped, not filed under the root.
  EXPECT_EQ(hive->Find(u"", u"orphan"), nullptr);
}

TEST(ParseWineRegistryTest, RefusesTextWithoutTheHeader) {
  EXPECT_FALSE(ParseWineRegistry(""));
  EXPECT_FALSE(ParseWineRegistry("REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n"));
  // A header line alone is a valid empty hive.
  EXPECT_TRUE(ParseWineRegistry("WINE REGISTRY Version 2"));
}

TEST(FoldRegistryNameTest, FoldsLettersOfEveryCase) {
  // × (0xD7) and the last character lie outside every folded range and are unchanged, while 0x401
  // goes to 0x451 by the +0x50 offset.
  EXPECT_EQ(FoldRegistryName(u"AbZ\u00c9\u00d7\u0391\u0410\u0401\uff21\u8868"),
            u"abz\u00e9\u00d7\u03b1\u0430\u0451\uff41\u8868");
}

}  // namespace
}  // namespace platform::posix
