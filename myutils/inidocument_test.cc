/*
 * Tests TIniDocument from outside through its public calls. Table-driven read cases parse a text
 * and compare what Find returns. Write cases run a list of Ops through Apply and compare the whole
 * resulting text, and a further table checks the TIniChange each edit reports. A seeded random
 * walk then applies a thousand edits and checks, after each one, that the incrementally kept index
 * gives the same results as a document parsed afresh from the same text.
 */
#include "myutils/inidocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using std::nullopt;

// One read case: text is parsed into a new document and Find(section, key) must give value.
// Section and key are passed as the caller would, so leading and trailing spaces in them are
// trimmed before lookup.
struct ReadCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt: not found
};

TEST(IniDocumentRead, FindsValuesByTheProfileRules) {
  const ReadCase cases[] = {
      {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"names ignore case, the value keeps it", "[Sec]\r\nKey=VaLue\r\n", "sEC", "kEY", "VaLue"},
      {"LF line ends", "[s]\nk=v\n", "s", "k", "v"},
      {"CR line ends", "[s]\rk=v\r", "s", "k", "v"},
      {"mixed line ends", "[s]\r\na=1\rb=2\nc=3", "s", "c", "3"},
      {"no final line end", "[s]\r\nk=v", "s", "k", "v"},
      {"blanks around the value", "[s]\r\nk= \tV\t \v\r\n", "s", "k", "V"},
      {"blanks around the key name", "[s]\r\n \t k \t=v\r\n", "s", "k", "v"},
      {"blanks before and inside the header", " \t[ \ts\t ]\r\nk=v\r\n", "s", "k", "v"},
      {"spaces around the caller's names", "[s]\r\nk=v\r\n", "  s  ", " k ", "v"},
      {"a tab in the caller's section stays", "[s]\r\nk=v\r\n", "\ts", "k", nullopt},
      {"a tab in the caller's key stays", "[s]\r\nk=v\r\n", "s", "k\t", nullopt},
      {"double quotes removed, blanks inside kept", "[s]\r\nk=  \"  v  \"  \r\n", "s", "k", "  v  "},
      {"single quotes removed", "[s]\r\nk='v'\r\n", "s", "k", "v"},
      {"mismatched quotes stay", "[s]\r\nk=\"v'\r\n", "s", "k", "\"v'"},
      {"a quote at one end only stays", "[s]\r\nk=\"v\r\n", "s", "k", "\"v"},
      {"a lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\""},
      {"empty quotes give empty", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
      {"only the outer pair goes", "[s]\r\nk=\"a\"b\"\r\n", "s", "k", "a\"b"},
      {"a comment line is no key", "[s]\r\n;k=v\r\n", "s", ";k", nullopt},
      {"an indented comment line is no key", "[s]\r\n \t;k=v\r\n", "s", "k", nullopt},
      {"no inline comments", "[s]\r\nk=v ;c\r\n", "s", "k", "v ;c"},
      {"# starts no comment", "[s]\r\n#k=v\r\n", "s", "#k", "v"},
      {"text after ] is ignored", "[s]k=v\r\n", "s", "k", nullopt},
      {"a header without ] still opens", "[s\r\nk=v\r\n", "s", "k", "v"},
      {"the name stops at the first ]", "[a]b]\r\nk=v\r\n", "a", "k", "v"},
      {"lines before the first section are unreadable", "k=v\r\n[s]\r\n", "", "k", nullopt},
      {"[] is the section \"\"", "k=pre\r\n[]\r\nk=v\r\n", "", "k", "v"},
      {"the first duplicate key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
      {"only the first duplicate section is searched", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", "b", nullopt},
      {"the first duplicate section is found", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", "a", "1"},
      {"a line without = is no key", "[s]\r\nk\r\n", "s", "k", nullopt},
      {"=v is the key \"\"", "[s]\r\n=v\r\n", "s", "", "v"},
      {"the value runs from the first =", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
      {"an empty value is found", "[s]\r\nk=\r\n", "s", "k", ""},
      {"missing section", "[s]\r\nk=v\r\n", "t", "k", nullopt},
      {"missing key", "[s]\r\nk=v\r\n", "s", "x", nullopt},
      {"empty text", "", "s", "k", nullopt},
      {"] as a second byte", "[\x83\x5d]\r\nk=v\r\n", "\x83\x5d", "k", "v"},  // ゾ
      {"double-byte names match", "[s]\r\n\x83\x41=v\r\n", "s", "\x83\x41", "v"},  // ア
      {"second bytes are not folded", "[s]\r\n\x83\x61=v\r\n", "s", "\x83\x41", nullopt},  // ヂ, ア
      // Folding stops exactly at the ends of A-Z: '@' and '[' stand beside
      // them, 0x20 below '`' and '{'.
      {"Z folds to z", "[SZ]\r\nKZ=v\r\n", "sz", "kz", "v"},
      {"A folds to a", "[AS]\r\nAK=v\r\n", "as", "ak", "v"},
      {"[ is not {", "[s]\r\nk[=v\r\n", "s", "k{", nullopt},
      {"{ is not [", "[s]\r\nk{=v\r\n", "s", "k[", nullopt},
      {"@ is not `", "[s@]\r\nk=v\r\n", "s`", "k", nullopt},
  };
  // Each case builds its own document, so the cases do not depend on each other's edits.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TIniDocument doc(c.text);
    std::optional<std::string_view> found = doc.Find(c.section, c.key);
    // The found view points into doc's text, which dies at the end of the iteration, so it is
    // copied into a string to compare by value with the expected optional.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : nullopt, c.value);
  }
}

/// One profile write: a null key deletes the section, a null value the key.
struct Op {
  const char* section;
  const char* key;
  const char* value;
};

// The key is tested first, so a null key deletes the section whatever the value holds; the random
// test relies on this when it picks a value for a section delete.
std::optional<TIniChange> Apply(TIniDocument& doc, const Op& op) {
  if (!op.key) return doc.DeleteSection(op.section);
  if (!op.value) return doc.DeleteKey(op.section, op.key);
  return doc.Write(op.section, op.key, op.value);
}

// The ops run in order on a document parsed from before, and after is the whole text once all of
// them are done, so later ops see the offsets earlier ones moved.
struct WriteCase {
  const char* what;
  const char* before;
  std::vector<Op> ops;
  const char* after;
};

// The cases exercise where new keys go (after the section's last key line, before trailing blanks
// and comments) and how a missing final line end is supplied.
TEST(IniDocumentWrite, LaysOutTheTextByTheProfileRules) {
  const WriteCase cases[] = {
      {"into an empty text", "", {{"App", "key", "string"}}, "[App]\r\nkey=string\r\n"},
      {"names lose spaces, the value is written as given", "", {{"  sec ", " key ", " \"v\" "}},
       "[sec]\r\nkey= \"v\" \r\n"},
      {"an empty value", "", {{"s", "k", ""}}, "[s]\r\nk=\r\n"},
      {"the section \"\"", "", {{"", "k", "v"}}, "[]\r\nk=v\r\n"},
      {"a new section after a final line end", "[a]\r\nx=1\r\n", {{"b", "k", "v"}},
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"a new section without a final line end", "[a]\r\nx=1", {{"b", "k", "v"}},
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"a new section after a CR line end", "[a]\rx=1\r", {{"b", "k", "v"}}, "[a]\rx=1\r[b]\r\nk=v\r\n"},
      {"lines before the first section stay", "k=pre\r\n", {{"s", "k", "v"}}, "k=pre\r\n[s]\r\nk=v\r\n"},
      {"new keys in the order written", "", {{"s", "z", ""}, {"s", "a", ""}, {"s", "y", ""}},
       "[s]\r\nz=\r\na=\r\ny=\r\n"},
      {"existing keys keep their place", "[s]\r\nb=value\r\na=value\r\n",
       {{"s", "z", ""}, {"s", "b", ""}, {"s", "y", ""}, {"s", "a", ""}}, "[s]\r\nb=\r\na=\r\nz=\r\ny=\r\n"},
      {"a new key after the last key, before blank and comment lines",
       "[s]\r\na=1\r\n\r\n; c\r\n[t]\r\nz=1\r\n", {{"s", "b", "2"}},
       "[s]\r\na=1\r\nb=2\r\n\r\n; c\r\n[t]\r\nz=1\r\n"},
      {"a new key right after the header of a keyless section", "[s]\r\n; c\r\n[t]\r\n", {{"s", "k", "v"}},
       "[s]\r\nk=v\r\n; c\r\n[t]\r\n"},
      {"blank LF lines after the header stay after the new key", "[s]\n\n[t]\n", {{"s", "k", "v"}},
       "[s]\nk=v\r\n\n[t]\n"},
      {"a new key after a header without line end", "[s]", {{"s", "k", "v"}}, "[s]\r\nk=v\r\n"},
      {"a new key after a last key without line end", "[s]\r\na=1", {{"s", "k", "v"}}, "[s]\r\na=1\r\nk=v\r\n"},
      // The line end added before a new section also ends the last section's
      // last line: a later key of that section goes after it, on a line of
      // its own.
      {"a new key after a last key whose line end came with a new section", "[s]\r\na=1",
       {{"t", "k", "v"}, {"s", "b", "2"}}, "[s]\r\na=1\r\nb=2\r\n[t]\r\nk=v\r\n"},
      {"a new key after a header whose line end came with a new section", "[s]",
       {{"t", "k", "v"}, {"s", "b", "2"}}, "[s]\r\nb=2\r\n[t]\r\nk=v\r\n"},
      {"a new key in the first of duplicate sections", "[s]\r\na=1\r\n[S]\r\n", {{"s", "b", "2"}},
       "[s]\r\na=1\r\nb=2\r\n[S]\r\n"},
      {"keys added to a middle section, then to the last", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n",
       {{"a", "k1", "v"}, {"a", "k2", "v"}, {"b", "z", "3"}}, "[a]\r\nx=1\r\nk1=v\r\nk2=v\r\n[b]\r\ny=2\r\nz=3\r\n"},
      {"a replacement keeps the file's spelling", "[Sec]\r\nKey=old\r\n", {{"sec", "KEY", "new"}},
       "[Sec]\r\nKey=new\r\n"},
      {"a replacement changes only what follows =", "[s]\r\n  K = old  \r\nx=1\r\n", {{"s", "k", "new"}},
       "[s]\r\n  K =new\r\nx=1\r\n"},
      {"a replacement keeps the line end", "[s]\nk=1\nx=2\n", {{"s", "k", "long"}}, "[s]\nk=long\nx=2\n"},
      {"the first of duplicate keys is replaced", "[s]\r\nk=1\r\nk=2\r\n", {{"s", "k", "3"}},
       "[s]\r\nk=3\r\nk=2\r\n"},
      {"values grow and shrink in a middle section", "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n",
       {{"a", "x", "long"}, {"a", "y", "22"}, {"b", "z", "0"}, {"a", "x", ""}, {"a", "w", "9"}},
       "[a]\r\nx=\r\ny=22\r\nw=9\r\n[b]\r\nz=0\r\n"},
      {"a key deleted", "[s]\r\na=1\r\nb=2\r\nc=3\r\n", {{"s", "B", nullptr}}, "[s]\r\na=1\r\nc=3\r\n"},
      {"a key deleted, comments kept", "[s]\r\n;c\r\na=1\r\n;d\r\n", {{"s", "a", nullptr}}, "[s]\r\n;c\r\n;d\r\n"},
      {"the last line deleted without line end", "[s]\r\na=1\r\nb=2", {{"s", "b", nullptr}}, "[s]\r\na=1\r\n"},
      {"missing keys deleted", "[s]\r\na=1\r\n", {{"s", "x", nullptr}, {"t", "a", nullptr}}, "[s]\r\na=1\r\n"},
      {"a deleted key uncovers its duplicate", "[s]\r\nk=1\r\nk=2\r\n", {{"s", "k", nullptr}, {"s", "k", "3"}},
       "[s]\r\nk=3\r\n"},
      {"a section deleted with all its lines", "pre\r\n[a]\r\nx=1\r\n;c\r\n\r\n[b]\r\ny=2\r\n",
       {{"a", nullptr, nullptr}}, "pre\r\n[b]\r\ny=2\r\n"},
      {"the last section deleted", "[a]\r\nx=1\r\n[b]\r\ny=2", {{"B", nullptr, nullptr}}, "[a]\r\nx=1\r\n"},
      {"only the first of duplicate sections deleted", "[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n",
       {{"a", nullptr, nullptr}}, "[b]\r\n[A]\r\ny=2\r\n"},
      {"a missing section deleted", "[a]\r\nx=1\r\n", {{"b", nullptr, nullptr}}, "[a]\r\nx=1\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    TIniDocument doc(c.before);
    // Apply's result is dropped here; the reported changes are checked in
    // ReportsTheBytesItChanged.
    for (const Op& op : c.ops) Apply(doc, op);
    EXPECT_EQ(doc.Text(), c.after);
  }
}

// A value is stored byte for byte, but Find reads it back by the read rules: the blanks around "
// p  " and the quotes around "q" are removed, while ";v" stays because only a line starting with
// ';' is a comment.
TEST(IniDocumentWrite, ValuesWrittenReadBack) {
  TIniDocument doc;
  doc.Write("s", "quoted", "\"q\"");
  doc.Write("s", "padded", "  p  ");
  doc.Write("s", "semicolon", ";v");
  EXPECT_EQ(doc.Find("s", "quoted"), "q");
  EXPECT_EQ(doc.Find("s", "padded"), "p");
  EXPECT_EQ(doc.Find("s", "semicolon"), ";v");
}

TEST(IniDocumentWrite, ReportsTheBytesItChanged) {
  struct Case {
    const char* what;
    const char* before;
    Op op;
    std::optional<TIniChange> change;
  };
  // Worked offsets: "[s]\r\na=1\r\n" is 10 bytes, so "b=2\r\n" goes in at 10 with 5 bytes. Without
  // the final line end the text is 8 bytes, and CR LF plus the 5-byte line insert 7. A value
  // starts after "[s]\r\na=", at 7. The first key line starts at 5 and is 5 bytes long, and the
  // section [s] with its key spans bytes 0 to 10.
  const Case cases[] = {
      {"a key appended", "[s]\r\na=1\r\n", {"s", "b", "2"}, TIniChange{10, 0, 5}},
      {"a key appended after a missing line end", "[s]\r\na=1", {"s", "b", "2"}, TIniChange{8, 0, 7}},
      {"a section appended", "[s]\r\n", {"t", "k", "v"}, TIniChange{5, 0, 10}},
      {"a value of the same length", "[s]\r\na=1\r\n", {"s", "a", "9"}, TIniChange{7, 1, 1}},
      {"a longer value", "[s]\r\na=1\r\n", {"s", "a", "99"}, TIniChange{7, 1, 2}},
      {"a key inserted before a section", "[s]\r\na=1\r\n[t]\r\n", {"s", "b", "2"}, TIniChange{10, 0, 5}},
      {"the same value again", "[s]\r\na=1\r\n", {"s", "a", "1"}, nullopt},
      {"a key deleted", "[s]\r\na=1\r\nb=2\r\n", {"s", "a", nullptr}, TIniChange{5, 5, 0}},
      {"a section deleted", "[s]\r\na=1\r\n[t]\r\n", {"s", nullptr, nullptr}, TIniChange{0, 10, 0}},
      {"a missing key deleted", "[s]\r\na=1\r\n", {"s", "b", nullptr}, nullopt},
  };
  // Each case starts from its own text and applies exactly one op, so the change is measured
  // against that text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TIniDocument doc(c.before);
    EXPECT_EQ(Apply(doc, c.op), c.change);
  }
}

// The index is kept up to date edit by edit instead of being built again;
// after any sequence of edits it must be what a fresh parse builds. Names and
// values include the awkward ones: line ends, '[' and ';' at the start, '=',
// tabs, ']' and double-byte characters.
TEST(IniDocumentIndex, StaysWhatAFreshParseBuilds) {
  // The section names cover duplicates that differ only in case, a ']' inside the name, a tab the
  // caller keeps, a leading '[', an '=' inside, and double-byte characters. " s " is included
  // because trimming makes it the same section as "s".
  const std::vector<const char*> sections = {"s", "S", "t", "u]v", "", "\tw", "[x", " s ", "\x83\x41", "h=1", "h="};
  // The keys include "x\r\ny", which splits into two lines when written, ";c" and "[h", which
  // become a comment or a header once written, "\tt" next to "t", and ア next to ヂ, whose second
  // byte lies in a-z.
  const std::vector<const char*> keys = {"a",  "A",  "b",   "",       "k=v", ";c",
                                         "[h", "\tt", "t", "k", "x\r\ny", "\x83\x41", "\x83\x61"};
  // A nullptr value makes Apply delete the key. "v\r\n[t]\r\nz=1" writes a new header and key into
  // the text, so the index must be rebuilt.
  const std::vector<const char*> values = {"1", "a longer value", "", "\"q\"", "v\r\n[t]\r\nz=1", "v\rw", nullptr};

  // The fixed seed makes the edit sequence repeat from run to run, so a failing step can be
  // replayed.
  std::mt19937 random(20240601);
  auto pick = [&random](const auto& list) {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(random)];
  };
  // The starting text has a key before any section, a blank line and a comment, so edits meet
  // lines that belong to no key.
  TIniDocument doc("pre=1\r\n[t]\r\nb=2\r\n\r\n;c\r\n[s]\r\na=1\r\n");
  for (int step = 0; step < 1000; ++step) {
    // About one step in twenty deletes a whole section. This keeps most steps as key writes and
    // deletes, so sections grow long enough to matter.
    const bool delete_section = std::uniform_int_distribution<int>(0, 19)(random) == 0;
    Op op{pick(sections), delete_section ? nullptr : pick(keys), pick(values)};
    // The trace shows the text before this step's edit, so a failing edit can be reproduced on
    // that text.
    SCOPED_TRACE("step " + std::to_string(step) + " on\n" + doc.Text());

    // fresh is parsed from the text before the edit, so its index is a full parse. The same op
    // must then report the same change and leave the same text in both documents.
    TIniDocument fresh(doc.Text());
    ASSERT_EQ(Apply(doc, op), Apply(fresh, op));
    ASSERT_EQ(doc.Text(), fresh.Text());

    // After the edit, doc's index is compared with a new parse of its text. Every listed section
    // and key pair is looked up, including pairs that are absent, so stale offsets and stale
    // entries both show up.
    TIniDocument parsed(doc.Text());
    for (const char* section : sections)
      for (const char* key : keys) ASSERT_EQ(doc.Find(section, key), parsed.Find(section, key));
  }
}

}  // namespace
