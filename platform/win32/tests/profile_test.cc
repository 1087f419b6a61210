// The ini engine against the system's own profile calls: every case runs the
// same reads, or the same sequence of writes, on two copies of one file, one
// through the engine (IniReadString, IniReadInt, IniWriteString) and one
// through GetPrivateProfileStringA / GetPrivateProfileIntA /
// WritePrivateProfileStringA, and compares the results and, after every
// write, the two files byte for byte.
//
// Where Wine 8 parts from Windows, a case says so: the engine must give the
// documented Windows result and Wine its own, both stated in the case, so a
// change on either side shows.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "myutils/inifile.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/texts.h"
#include "platform/win32/windows_support.h"

namespace {

using wintest::ScratchDir;
namespace texts = wintest::texts;

constexpr char kMissing[] = "<missing>";

/// The file as UTF-16LE with its byte-order mark; the text in code page 932.
std::string Utf16File(std::string_view text) {
  std::wstring wide = platform::win32::ToWide(text, platform::win32::kShiftJis);
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

/// Two copies of one ini file, "engine.ini" and "api.ini".
class TwinFiles {
 public:
  explicit TwinFiles(const std::optional<std::string>& contents) {
    IniForgetFiles();
    if (contents) {
      dir_.Write("engine.ini", *contents);
      dir_.Write("api.ini", *contents);
    }
  }
  std::string Engine() const { return dir_.Path("engine.ini"); }
  std::string Api() const { return dir_.Path("api.ini"); }
  std::string EngineBytes() const { return dir_.Read("engine.ini"); }
  std::string ApiBytes() const { return dir_.Read("api.ini"); }

 private:
  ScratchDir dir_;
};

std::string ApiReadString(const std::string& file, const char* section, const char* key,
                          const char* def, uint32_t size) {
  std::string buffer(size + 1, '\0');
  DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
  buffer.resize(n);
  return buffer;
}

// ------------------------------------------------------------------ reads ----

struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* def = "(default)";
  uint32_t size = 256;
  // A known Wine difference: what Windows gives (the engine must too) and
  // what Wine gives instead. Both null when Wine agrees with Windows.
  const char* windows = nullptr;
  const char* wine = nullptr;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, EngineReadsAsTheSystemDoes) {
  const ReadCase& c = GetParam();
  TwinFiles files(c.file);
  std::string engine = IniReadString(files.Engine(), c.section, c.key, c.def, c.size);
  std::string api = ApiReadString(files.Api(), c.section, c.key, c.def, c.size);
  if (c.windows) {
    EXPECT_EQ(engine, c.windows) << "the engine keeps Windows' behaviour";
    EXPECT_EQ(api, c.wine) << "Wine no longer differs as recorded";
  } else {
    EXPECT_EQ(engine, api);
  }
}

const ReadCase kReadCases[] = {
    {"NamesIgnoreCase", "[Section]\r\nKey=Value\r\n", "sECTION", "kEY"},
    {"CrOnlyLines", "[s]\rk=v\rk2=w\r", "s", "k2"},
    {"LfOnlyLines", "[s]\nk=v\nk2=w\n", "s", "k2"},
    {"BlanksAroundValue", "[s]\r\nk= \tV a\t \r\n", "s", "k"},
    {"BlanksAroundKeyName", "[s]\r\n \tk \t= v\r\n", "s", "k"},
    {"BlanksInsideHeader", " [ s ] \r\nk=v\r\n", "s", "k"},
    {"ArgumentsLoseSpaces", "[s]\r\nk=v\r\n", "  s ", " k  "},
    // Known Wine difference: Wine strips tabs from the arguments as well.
    {"ArgumentsKeepTabs", "[s]\r\nk=v\r\n", "\ts", "k", "(default)", 256, "(default)", "v"},
    {"DoubleQuotesRemoved", "[s]\r\nk=  \"  v  \"  \r\n", "s", "k"},
    {"SingleQuotesRemoved", "[s]\r\nk='v'\r\n", "s", "k"},
    {"MismatchedQuotesKept", "[s]\r\nk=\"v'\r\n", "s", "k"},
    {"LoneQuoteKept", "[s]\r\nk=\"v\r\n", "s", "k"},
    {"CommentLineSkipped", "[s]\r\n;k=hidden\r\nk=shown\r\n", "s", "k"},
    {"IndentedComment", "[s]\r\n  ;k=hidden\r\n", "s", "k"},
    {"NoInlineComments", "[s]\r\nk=v ;c\r\n", "s", "k"},
    {"HashIsNoComment", "[s]\r\n#k=v\r\n", "s", "#k"},
    {"TextAfterHeaderIgnored", "[s]k=v\r\n", "s", "k"},
    // Known Wine difference: Wine takes a header without ']' for no header.
    {"UnclosedHeader", "[s\r\nk=v\r\n", "s", "k", "(default)", 256, "v", "(default)"},
    // Known Wine difference: Wine files the lines before the first header
    // under the section "", and cannot reach a "[]" section.
    {"LinesBeforeFirstSection", "k=v\r\n[s]\r\n", "", "k", "(default)", 256,
     "(default)", "v"},
    {"EmptySectionName", "[]\r\nk=v\r\n", "", "k", "(default)", 256, "v", "(default)"},
    {"FirstDuplicateKeyWins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k"},
    {"OnlyFirstSectionSearched", "[s]\r\na=1\r\n[t]\r\n[s]\r\nb=2\r\n", "s", "b"},
    {"LineWithoutEquals", "[s]\r\nk\r\n", "s", "k"},
    {"EmptyKeyName", "[s]\r\n=val\r\n", "s", ""},
    {"EmptyValue", "[s]\r\nk=\r\n", "s", "k"},
    {"MissingSection", "[s]\r\nk=v\r\n", "t", "k"},
    {"MissingKey", "[s]\r\nk=v\r\n", "s", "x"},
    {"DefaultLosesTrailingBlanks", "[s]\r\n", "s", "k", "def  "},
    {"ValueCutToBuffer", "[s]\r\nk=abcdefgh\r\n", "s", "k", "", 5},
    {"DefaultCutToBuffer", "", "s", "k", "abcdefgh", 5},
    {"ShiftJisValue", std::string("[s]\r\nk=") + texts::kYoteihyou + "\r\n", "s", "k"},
    {"ShiftJisNames", std::string("[") + texts::kHyou + "]\r\n" + texts::kSofuto + "=v\r\n",
     texts::kHyou, texts::kSofuto},
    {"Utf16File", Utf16File(std::string("[s]\r\nk=") + texts::kYoteihyou + "\r\n"), "s", "k"},
};

INSTANTIATE_TEST_SUITE_P(Files, ProfileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFileTest, MissingFileGivesTheDefault) {
  TwinFiles files(std::nullopt);
  EXPECT_EQ(IniReadString(files.Engine(), "s", "k", "def", 256),
            ApiReadString(files.Api(), "s", "k", "def", 256));
  EXPECT_EQ(IniReadString(files.Engine(), "s", "k", "def", 256), "def");
}

// A change made to the file by other means is seen by the next call.
TEST(ProfileFileTest, EditsMadeBehindItsBackAreSeen) {
  ScratchDir dir;
  IniForgetFiles();
  dir.Write("edited.ini", "[s]\r\nk=first\r\n");
  EXPECT_EQ(IniReadString(dir.Path("edited.ini"), "s", "k", "", 256), "first");
  dir.Write("edited.ini", "[s]\r\nk=second value\r\n");
  EXPECT_EQ(IniReadString(dir.Path("edited.ini"), "s", "k", "", 256), "second value");
  EXPECT_EQ(ApiReadString(dir.Path("edited.ini"), "s", "k", "", 256), "second value");
}

// --------------------------------------------------------------- integers ----

struct IntCase {
  const char* name;
  const char* value;  // null: no such key
  int32_t def = -7;
  // A known Wine difference, as for the reads.
  std::optional<int32_t> windows = std::nullopt;
  std::optional<int32_t> wine = std::nullopt;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ProfileIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntTest, EngineReadsIntegersAsTheSystemDoes) {
  const IntCase& c = GetParam();
  std::string file = "[s]\r\n";
  if (c.value) file += std::string("k=") + c.value + "\r\n";
  TwinFiles files(file);
  int32_t engine = IniReadInt(files.Engine(), "s", "k", c.def);
  int32_t api = static_cast<int32_t>(GetPrivateProfileIntA("s", "k", c.def, files.Api().c_str()));
  if (c.windows) {
    EXPECT_EQ(engine, *c.windows) << "the engine keeps Windows' behaviour";
    EXPECT_EQ(api, *c.wine) << "Wine no longer differs as recorded";
  } else {
    EXPECT_EQ(engine, api);
  }
}

const IntCase kIntCases[] = {
    {"Plain", "42"},
    {"PlusSign", "+1"},
    {"MinusSign", "-1"},
    {"StopsAtNonDigit", "42A9"},
    {"NoDigitGivesZero", "A9"},
    {"Blanks", "  12 34 "},
    {"Quoted", "\"15\""},
    {"WrapsModulo2To32", "4294967297"},
    {"NegativeWraps", "-4294967295"},
    {"HexPrefix", "0x10"},
    {"Missing", nullptr},
    {"Empty", ""},
    {"SignOnly", "-"},
    {"Fullwidth", texts::kFullwidthA},
};

INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- writes ----

/// One WritePrivateProfileStringA call; a null key or value is passed as a
/// null pointer.
struct WriteStep {
  const char* section;
  const char* key;
  const char* value;
};

struct WriteCase {
  const char* name;
  std::optional<std::string> initial;  // nullopt: no file at first
  std::vector<WriteStep> steps;
  // A known Wine difference: the final bytes on Windows (the engine's) and
  // under Wine. Both unset when Wine agrees with Windows after every step.
  std::optional<std::string> windows = std::nullopt;
  std::optional<std::string> wine = std::nullopt;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteTest, EngineLeavesTheSameBytesAfterEveryStep) {
  const WriteCase& c = GetParam();
  TwinFiles files(c.initial);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const WriteStep& step = c.steps[i];
    std::optional<std::string_view> key, value;
    if (step.key) key = step.key;
    if (step.value) value = step.value;
    bool engine = IniWriteString(files.Engine(), step.section, key, value);
    bool api = WritePrivateProfileStringA(step.section, step.key, step.value, files.Api().c_str());
    SCOPED_TRACE("after step " + std::to_string(i + 1));
    EXPECT_EQ(engine, api);
    if (!c.windows) {
      EXPECT_EQ(files.EngineBytes(), files.ApiBytes());
    }
  }
  if (c.windows) {
    EXPECT_EQ(files.EngineBytes(), *c.windows) << "the engine keeps Windows' behaviour";
    EXPECT_EQ(files.ApiBytes(), *c.wine) << "Wine no longer differs as recorded";
  }
}

const WriteCase kWriteCases[] = {
    {"NewFile", std::nullopt, {{"App", "key", "string"}}},
    {"NewSectionsAndKeys",
     "[a]\r\nx=1\r\n",
     {{"b", "y", "2"}, {"a", "z", "3"}, {"b", "w", "4"}, {"c", "v", "5"}}},
    // Known Wine differences in the five cases below. Wine writes the whole
    // file anew from what it parsed, where Windows edits the one line: blank
    // lines go, a comment counts as a key (so a new key lands after it),
    // blanks around names and before values go, and every line gets CR LF.
    {"NewKeyAfterTheLastKeyOfItsSection",
     "[a]\r\nx=1\r\n\r\n;note\r\n[b]\r\ny=2\r\n",
     {{"a", "z", "3"}},
     "[a]\r\nx=1\r\nz=3\r\n\r\n;note\r\n[b]\r\ny=2\r\n",
     "[a]\r\nx=1\r\n;note\r\nz=3\r\n[b]\r\ny=2\r\n"},
    {"NewKeyInEmptySection", "[a]\r\n[b]\r\ny=2\r\n", {{"a", "z", "3"}}},
    {"ReplacementKeepsTheFilesSpelling",
     "[SeCtIoN]\r\nKeY=old\r\nother=1\r\n",
     {{"section", "key", "new value"}, {"SECTION", "KEY", "x"}}},
    {"ReplacementWithBlanksAroundTheKey",
     "[s]\r\n k = old \r\n",
     {{"s", "k", "new"}},
     "[s]\r\n k =new\r\n",
     "[s]\r\nk=new\r\n"},
    {"ValuesWrittenAsGiven",
     "[s]\r\n",
     {{"s", "spaced", "  v  "}, {"s", "quoted", "\"q\""}, {"s", "empty", ""}},
     "[s]\r\nspaced=  v  \r\nquoted=\"q\"\r\nempty=\r\n",
     "[s]\r\nspaced=v\r\nquoted=\"q\"\r\nempty=\r\n"},
    {"DeleteKey", "[s]\r\na=1\r\nb=2\r\nc=3\r\n", {{"s", "b", nullptr}}},
    {"DeleteMissingKeyChangesNothing", "[s]\r\na=1\r\n", {{"s", "zz", nullptr}, {"t", "a", nullptr}}},
    {"DeleteMissingKeyMakesNoFile", std::nullopt, {{"s", "a", nullptr}}},
    {"DeleteSection",
     "top=1\r\n[a]\r\nx=1\r\n;comment in a\r\n[b]\r\ny=2\r\n",
     {{"a", nullptr, nullptr}}},
    {"DeleteLastSection", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", {{"b", nullptr, nullptr}}},
    {"CommentsAndLinesBeforeTheFirstSectionKept",
     "; header comment\r\nloose=1\r\n[s]\r\n;c\r\na=1\r\n",
     {{"s", "a", "2"}, {"s", "b", "3"}}},
    {"MissingFinalLineEndBeforeANewSection", "[a]\r\nx=1", {{"b", "y", "2"}}},
    {"MissingFinalLineEndBeforeANewKey", "[a]\r\nx=1", {{"a", "y", "2"}}},
    {"MissingFinalLineEndOnReplacement",
     "[a]\r\nx=1",
     {{"a", "x", "22"}},
     "[a]\r\nx=22",
     "[a]\r\nx=22\r\n"},
    {"LfOnlyFile",
     "[a]\nx=1\n[b]\ny=2\n",
     {{"a", "z", "3"}, {"b", "y", "9"}},
     "[a]\nx=1\nz=3\r\n[b]\ny=9\n",
     "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=9\r\n"},
    {"ShiftJisNamesAndValues",
     "",
     {{texts::kHyou, texts::kSofuto, texts::kYoteihyou}, {texts::kHyou, texts::kSofuto, "x"}}},
    {"Utf16File",
     Utf16File("[s]\r\nk=v\r\n"),
     {{"s", "k", texts::kYoteihyou}, {"s", "n", "1"}, {"t", "m", "2"}, {"s", "k", nullptr}}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, ProfileWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
