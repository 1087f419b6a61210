#include "czarchive/entrycheck.h"

#include <gtest/gtest.h>

#include <string>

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
        NameCase{"", true}, NameCase{"./a/./b", true}, NameCase{"a//b", true},
        NameCase{"..a/b..", true}, NameCase{".hidden/.x", true},
        NameCase{"$preextractdir$/_$$$setting$$$_.ini", true},
        // 表 and ソ end in 0x5C: a second byte, not a separator.
        NameCase{"\x95\x5c", true}, NameCase{"\x83\x5c/\x95\x5c", true},
        // 表.. is one name (the 0x5C belongs to 表), not 表 then "..".
        NameCase{"\x95\x5c..", true},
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
        NameCase{"\x95\x20", false}));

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
