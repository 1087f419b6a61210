// The character walk and the routines on it: separators inside double-byte
// characters (表 is 0x95 0x5C), a lead byte in the last position, positions
// of overlapping occurrences and the fields between them.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "myutils/MyUtils.h"

namespace {

// 表 (0x95 0x5C) and 能 (0x94 0x5C) end in the backslash byte; "\x81/" is a
// lead byte followed by the slash byte.
#define HYO "\x95\x5c"
#define NOU "\x94\x5c"

/// A system whose text equality compares bytes, optionally ignoring ASCII
/// case, so that the searches are tested apart from any locale.
class ByteSystem : public platform::System {
 public:
  bool ignore_case = false;

  bool TextEqual(std::string_view a, std::string_view b) override {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      unsigned char x = a[i], y = b[i];
      if (ignore_case) x = std::tolower(x), y = std::tolower(y);
      if (x != y) return false;
    }
    return true;
  }
  std::string TempPath() override { return {}; }
  std::string ProgramPath() override { return {}; }
  uint32_t TickCount() override { return 0; }
  std::optional<platform::FileTime> LocalToUtc(const platform::SystemTime&) override {
    return std::nullopt;
  }
  std::unique_ptr<platform::NamedMutex> CreateNamedMutex(std::string_view, bool*) override {
    return nullptr;
  }
  int RunProcess(std::string_view, int, bool) override { return -1; }
  std::string LowerAnsi(std::string_view text) override { return std::string(text); }
  std::u16string AnsiToWide(std::string_view) override { return {}; }
  std::string WideToAnsi(std::u16string_view) override { return {}; }
  std::string WindowsDirectory() override { return {}; }
  void WriteStandardError(std::string_view) override {}
};

class TextTest : public ::testing::Test {
 protected:
  ByteSystem system_;
  platform::ScopedServices services_{{nullptr, nullptr, nullptr, nullptr, &system_}};
};

TEST(LeadByteTest, RangesAreTheShiftJisLeadBytes) {
  for (int b = 0; b < 256; ++b) {
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(b)), lead) << "byte " << b;
  }
}

TEST(CutToBytesTest, NeverSplitsADoubleByteCharacter) {
  struct Case {
    std::string text;
    size_t max;
    std::string cut;
  };
  const Case cases[] = {
      {"abcd", 4, "abcd"},                  // fits: unchanged
      {"abcd", 3, "abc"},
      {"", 0, ""},
      {"ab", 0, ""},
      {"a" HYO "b", 3, "a" HYO},            // the character ends at the limit
      {"a" HYO "b", 2, "a"},                // its lead byte at the limit: left out
      {HYO NOU, 3, HYO},
      {HYO NOU, 1, ""},
      // The ends of both lead-byte ranges, and their neighbours that are none.
      {"\x81\x40\x81\x40", 3, "\x81\x40"},
      {"\x9f\x40\x9f\x40", 3, "\x9f\x40"},
      {"\xe0\x40\xe0\x40", 3, "\xe0\x40"},
      {"\xfc\x40\xfc\x40", 3, "\xfc\x40"},
      {"\x80\xa0\xdf\xfd", 3, "\x80\xa0\xdf"},
      {"\x40\xfd\xfd\xfd", 3, "\x40\xfd\xfd"},
      {"ab\x95", 3, "ab\x95"},                  // fits, a lone lead byte at its end included
      {"ab\x95" "c", 3, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutToBytes(c.text, c.max), c.cut) << c.text << " at " << c.max;
    EXPECT_LE(CutToBytes(c.text, c.max).size(), c.max);
  }
}

TEST(LastCharPosTest, FindsOnlyCharacterStarts) {
  struct Case {
    char ch;
    std::string s;
    int expected;
  } cases[] = {
      {'\\', "C:\\" HYO, 3},         // the 0x5C of 表 is a second byte
      {'\\', HYO "\\", 3},           // a backslash right after a double-byte character
      {'\\', "a\\b\\c", 4},
      {'\\', "abc", 0},
      {'\\', "", 0},
      {'/', "\x81/", 0},             // 0x2F as a second byte
      {'/', "a/\x81/", 2},
      {'.', "C:\\" NOU ".txt", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(LastCharPos(c.ch, c.s), c.expected) << c.s;
}

TEST(SlashTest, EndsWithSlashOnlyAtACharacterStart) {
  struct Case {
    std::string s;
    int n;
    bool expected;
  } cases[] = {
      {"C:\\dir\\", 7, true},
      {"a/", 2, true},
      {HYO "\\", 3, true},
      {"C:\\" HYO, 5, false},  // ends in the second byte of 表
      {"\x81/", 2, false},      // ends in the second byte of "\x81/"
      {"abc", 3, false},
      {"", 0, false},
      {"a\\", 0, false},
      {"a\\", -1, false},
      {"a\\", 3, false},        // past the end
      {"a\\b", 2, true},        // n need not be the length
  };
  for (const Case& c : cases) EXPECT_EQ(EndsWithSlash(c.s, c.n), c.expected) << c.s << " n=" << c.n;
}

TEST(SlashTest, StripTrailingSlashRemovesOneSeparator) {
  struct Case {
    std::string in, expected;
  } cases[] = {
      {"C:\\dir\\", "C:\\dir"},
      {"C:\\dir\\\\", "C:\\dir\\"},
      {"C:\\dir/", "C:\\dir"},
      {"C:\\" HYO, "C:\\" HYO},
      {"\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripTrailingSlash(c.in), c.expected) << c.in;
}

TEST(SlashTest, ConversionsLeaveSecondBytesAlone) {
  EXPECT_EQ(ToSlashes("C:\\" HYO "\\x\\"), "C:/" HYO "/x/");
  EXPECT_EQ(ToSlashes("\\\\" NOU), "//" NOU);
  EXPECT_EQ(ToBackslashes("a/\x81/b/"), "a\\\x81/b\\");
  EXPECT_EQ(ToBackslashes(""), "");
}

TEST_F(TextTest, FindNthStrPositions) {
  struct Case {
    std::string pattern, text;
    int n;
    int expected;
  } cases[] = {
      {"aa", "aaa", 0, 1},
      {"aa", "aaa", 1, 2},  // occurrences overlap
      {"aa", "aaa", 2, 0},
      {".", "1.2.3", 0, 2},
      {".", "1.2.3", 1, 4},
      {".", "1.2.3", 2, 0},
      {",", "a,b", -1, 0},
      {"abcd", "abc", 0, 0},  // longer than the text
      {"abc", "abc", 0, 1},
      {"\\", HYO "\\", 0, 3},
      {"\\", HYO, 0, 0},
      {"\\" "\x95", HYO HYO, 0, 0},  // the bytes are there, but not at a character start
      {HYO, "a" HYO, 0, 2},
      {"b", std::string("a\0b", 3), 0, 0},  // the text ends at its first NUL
      {std::string("b\0x", 3), "ab", 0, 2},  // so does the pattern
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNthStr(c.pattern, c.text, c.n), c.expected)
        << "'" << c.pattern << "' in '" << c.text << "' n=" << c.n;
}

TEST_F(TextTest, FindStrUsesThePlatformsEquality) {
  EXPECT_EQ(FindStr("ABC", "xxabc"), 0);
  system_.ignore_case = true;
  EXPECT_EQ(FindStr("ABC", "xxabc"), 3);
}

TEST_F(TextTest, NthFieldSplitsAtEveryOccurrence) {
  struct Case {
    std::string s, sep;
    int n;
    bool found;
    std::string field;  // when found
  } cases[] = {
      {"1.1.0.0", ".", 0, true, "1"},
      {"1.1.0.0", ".", 1, true, "1"},
      {"1.1.0.0", ".", 2, true, "0"},
      {"1.1.0.0", ".", 3, true, "0"},
      {"1.1.0.0", ".", 4, false, ""},
      {"abc", ",", 0, true, "abc"},
      {"abc", ",", 1, false, ""},
      {"a,,b", ",", 1, true, ""},
      {"a,b,", ",", 2, true, ""},
      {",a", ",", 0, true, ""},
      {"a::b::c", "::", 1, true, "b"},
      {"a::b::c", "::", 2, true, "c"},
      {"aaa", "aa", 1, true, ""},  // overlapping separators: the field ends before it starts
      {"aaa", "aa", 2, true, ""},
      {"aaa", "aa", 3, false, ""},
      {HYO "\\x", "\\", 0, true, HYO},  // the 0x5C of 表 is no separator
      {HYO "\\x", "\\", 1, true, "x"},
      {"a,b", ",", -1, false, ""},
      {"", ",", 0, false, ""},
      {"a,b", "", 0, false, ""},
      {"a,b", "", 1, false, ""},
  };
  for (const Case& c : cases) {
    std::string dest = "before";
    EXPECT_EQ(NthField(dest, c.s, c.sep, c.n), c.found) << c.s << " n=" << c.n;
    // A missing field leaves dest as it was.
    EXPECT_EQ(dest, c.found ? c.field : "before") << c.s << " n=" << c.n;
  }
}

TEST(LowerStrTest, LowersLettersButNotSecondBytesAtAnyLength) {
  // ア is 0x83 0x41: its second byte is the code of 'A' and must stay. The
  // text is longer than a fixed 780-byte buffer would hold.
  std::string text = "C:\\\x83\x41\\ABC";
  std::string expected = "c:\\\x83\x41\\abc";
  for (int i = 0; i < 300; ++i) text += "\x83\x41Z", expected += "\x83\x41z";
  EXPECT_EQ(LowerStr(text), expected);
}

/// The text in a heap block of exactly its size, so that AddressSanitizer
/// catches a walk that reads past the end.
class ExactText {
 public:
  explicit ExactText(std::string_view s) : bytes_(std::make_unique<char[]>(s.size())), size_(s.size()) {
    s.copy(bytes_.get(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

TEST_F(TextTest, ALeadByteInLastPositionEndsTheWalk) {
  ExactText text("a\\\x95");
  std::string_view s = text.view();
  EXPECT_EQ(LastCharPos('\\', s), 2);
  EXPECT_EQ(LastCharPos('\x95', s), 3);
  EXPECT_FALSE(EndsWithSlash(s, 3));
  EXPECT_EQ(StripTrailingSlash(s), s);
  EXPECT_EQ(ToSlashes(s), "a/\x95");
  EXPECT_EQ(FindStr("\x95", s), 3);
  EXPECT_EQ(FindNthStr("\\", s, 1), 0);
  std::string field;
  EXPECT_TRUE(NthField(field, s, "\\", 1));
  EXPECT_EQ(field, "\x95");
  EXPECT_EQ(FileNameOf(s), "\x95");
  EXPECT_EQ(FileDirNoSlash(s), "a");
}

}  // namespace
