#include "czarchive/entrycheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace czarchive {
namespace {

struct NameCase {
  std::string name;
  bool safe;
};

class EntryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNameTest, IsJudgedByWhereItLeads) {
  EXPECT_EQ(IsSafeEntryName(GetParam().name), GetParam().safe);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameTest,
    ::testing::Values(
        // Relative names that stay inside.
        NameCase{"readme.txt", true}, NameCase{"sub/dir/", true}, NameCase{"a\\b\\c.txt", true},
        NameCase{"", true}, NameCase{"a//b", true}, NameCase{"..a/b", true},
        NameCase{".hidden/.x", true}, NameCase{"COM10", true}, NameCase{"LPT0.txt", true},
        NameCase{"console.txt", true}, NameCase{"a.b/c", true}, NameCase{"con_x", true},
        NameCase{"$preextractdir$/_$$$setting$$$_.ini", true},
        // 表 and ソ end in 0x5C: a second byte, not a separator.
        NameCase{"\x95\x5c", true}, NameCase{"\x83\x5c/\x95\x5c", true},
        // 表..x is one name (the 0x5C belongs to 表), not 表 then "..".
        NameCase{"\x95\x5c..x", true},
        // Parent components, with either separator, anywhere.
        NameCase{Repeat("../", 40) + "tmp/evil.txt", false},
        NameCase{"..\\..\\Temp\\evil.txt", false}, NameCase{"a/b/../../../c", false},
        NameCase{"a/..", false}, NameCase{"..", false}, NameCase{"a\\..\\b", false},
        // Names Windows trims to "..": trailing dots and spaces.
        NameCase{"a/.../b", false}, NameCase{"a/.. /b", false}, NameCase{". ./x", false},
        // Absolute, UNC and device names.
        NameCase{"/abs", false}, NameCase{"\\abs", false}, NameCase{"\\\\server\\share\\x", false},
        NameCase{"\\\\?\\C:\\x", false}, NameCase{"//server/share", false},
        // Drive letters, drive-relative names and alternate data streams.
        NameCase{"C:\\x", false}, NameCase{"C:x", false}, NameCase{"file.txt:stream", false},
        NameCase{"a/b:$DATA", false},
        // Malformed Shift-JIS: a lead byte before "/" could be split by the
        // system into a character and a separator; so could a final one.
        NameCase{"\x81/../x", false}, NameCase{"a\x81", false}, NameCase{"\x81:x", false},
        NameCase{"\x95\x20", false},
        // Device names, with any extension, in any case, in any folder.
        NameCase{"COM1", false}, NameCase{"nul", false}, NameCase{"AB/Aux.orv", false},
        NameCase{"lpt9.tar.gz", false}, NameCase{"con/x.txt", false}, NameCase{"PRN ", false},
        NameCase{"nul .txt", false}, NameCase{"ConOut$", false},
        // Names Windows drops a final dot or space from, and "." itself.
        NameCase{"a.txt.", false}, NameCase{"a.txt ", false}, NameCase{"AB./x", false},
        NameCase{"./a", false}, NameCase{"a/./b", false}, NameCase{"b..", false}));

struct SetCase {
  std::vector<std::string> names;
  int colliding;  // the index of the first name refused; -1: none
  const char* earlier;
};

class EntryNameSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(EntryNameSetTest, FindsTwoNamesForOneFile) {
  TEntryNameSet set;
  int refused = -1;
  std::string earlier;
  for (size_t i = 0; i < GetParam().names.size() && refused < 0; ++i)
    if (!set.Add(GetParam().names[i], &earlier)) refused = static_cast<int>(i);
  EXPECT_EQ(refused, GetParam().colliding);
  if (refused >= 0) {
    EXPECT_EQ(earlier, GetParam().earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameSetTest,
    ::testing::Values(
        SetCase{{"a.txt", "b.txt", "A/", "c/a.txt"}, -1, ""},
        SetCase{{"a.txt", "A.TXT"}, 1, "a.txt"},
        SetCase{{"x/a", "X\\A"}, 1, "x/a"},
        SetCase{{"x/a", "x//a"}, 1, "x/a"},
        // A folder entry and a folder part are one folder in any case and order.
        SetCase{{"a/", "A/x", "a/", "A/"}, -1, ""},
        SetCase{{"A/x", "a/", "a/y/", "A/Y/z"}, -1, ""},
        // A file and a folder of one name, either first.
        SetCase{{"a", "A/"}, 1, "a"},
        SetCase{{"a/x", "A"}, 1, "a/x"},
        SetCase{{"a", "b/", "A/x"}, 2, "a"},
        SetCase{{"p/q/r/s", "P/Q"}, 1, "p/q/r/s"},
        // Full-width letters fold too; other double-byte characters don't,
        // and a trail byte 0x5C is no separator (表 and ソ differ).
        SetCase{{"\x82\x81", "\x82\x60"}, 1, "\x82\x81"},
        SetCase{{"\x95\x5c", "\x83\x5c", "\x95\x5c/x"}, 2, "\x95\x5c"},
        SetCase{{"", "", "a"}, -1, ""}));

// Thousands of names, so that the set has grown many times before the
// collisions come: each one still finds the name it met first.
TEST(EntryNameSetTest, FindsCollisionsAfterGrowing) {
  TEntryNameSet set;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".dat";
    ASSERT_TRUE(set.Add(name)) << name;
  }
  std::string earlier;
  EXPECT_FALSE(set.Add("D7/F777.DAT", &earlier));
  EXPECT_EQ(earlier, "d7/f777.dat");
  EXPECT_FALSE(set.Add("d49", &earlier));  // a file where a folder is
  EXPECT_EQ(earlier, "d49/f4900.dat");
  EXPECT_FALSE(set.Add("d3/f300.dat/x", &earlier));  // a folder where a file is
  EXPECT_EQ(earlier, "d3/f300.dat");
  EXPECT_TRUE(set.Add("D12/"));
  EXPECT_TRUE(set.Add("d12/f1299.da"));  // a near miss
}

// The longest name a ZIP entry can have is taken (and found again in
// another letter case); one byte more counts as a collision.
TEST(EntryNameSetTest, TakesNamesUpToTheLongestAnEntryCanHave) {
  TEntryNameSet set;
  const std::string longest = "d/" + std::string(65533, 'a');
  EXPECT_TRUE(set.Add(longest));
  std::string earlier;
  EXPECT_FALSE(set.Add("D/" + std::string(65533, 'A'), &earlier));
  EXPECT_EQ(earlier, longest);
  const std::string too_long(65536, 'b');
  EXPECT_FALSE(set.Add(too_long, &earlier));
  EXPECT_EQ(earlier, too_long);
}

struct FormatCase {
  uint32_t flags;
  uint32_t method;
  bool supported;
};

class EntryFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EntryFormatTest, OnlyPlainStoredAndDeflatedEntriesAreSupported) {
  EXPECT_EQ(IsSupportedEntry(GetParam().flags, GetParam().method), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(Formats, EntryFormatTest,
                         ::testing::Values(FormatCase{0, 0, true}, FormatCase{0, 8, true},
                                           // Data descriptor and UTF-8 flags are harmless.
                                           FormatCase{0x0808, 8, true},
                                           FormatCase{1, 8, false}, FormatCase{1, 0, false},
                                           FormatCase{0x41, 8, false}, FormatCase{0, 12, false},
                                           FormatCase{0, 14, false}, FormatCase{0, 99, false},
                                           FormatCase{0, 9, false}));

TEST(CheckEntryTest, ReportsTheNameBeforeTheFormat) {
  EXPECT_EQ(CheckEntry("../x", 1, 12), TEntryProblem::kUnsafeName);
  EXPECT_EQ(CheckEntry("x", 1, 8), TEntryProblem::kUnsupported);
  EXPECT_EQ(CheckEntry("x", 0, 8), TEntryProblem::kNone);
}

}  // namespace
}  // namespace czarchive

namespace czarchive {
namespace {

struct ReservedCase {
  const char* name;
  bool reserved;
};

class ReservedNameTest : public ::testing::TestWithParam<ReservedCase> {};

TEST_P(ReservedNameTest, TheInstallersOwnNamesAreRefusedInPackages) {
  EXPECT_EQ(IsReservedName(GetParam().name), GetParam().reserved) << GetParam().name;
  EXPECT_EQ(CheckEntry(GetParam().name, 0, 8) == TEntryProblem::kUnsafeName, GetParam().reserved);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReservedNameTest,
    ::testing::Values(ReservedCase{"a.txt.$orvela-old$", true},
                      ReservedCase{"AB/CD/a.txt.$ORVELA-OLD$", true},
                      ReservedCase{"AB/x.$orvela-run$/a.txt", true},
                      ReservedCase{"AB-CD.$Orvela-Run$", true},
                      ReservedCase{"a$orvela-b", true},
                      // Near misses are ordinary names.
                      ReservedCase{"a.txt.orvela-old", false}, ReservedCase{"$orvela", false},
                      ReservedCase{"$preextractdir$/x", false}, ReservedCase{"a.$orvel-old$", false},
                      // After a double-byte character (表, its second byte 0x5C).
                      ReservedCase{"\x95\x5c$orvela-", true}));

}  // namespace
}  // namespace czarchive
