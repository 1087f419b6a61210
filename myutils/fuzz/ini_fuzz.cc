// Fuzz target: arbitrary bytes as an ini file (a package's setup file, an
// uninstall record), read and edited through the profile routines the way the
// programs use them, on a file system held in memory.
//
// The whole input is the file. The edits are chosen by the input's last bytes
// (read from the end, so a seed's text stays whole) among names and values
// found in the text and a few awkward ones. What is checked:
//  - every change leaves in the file exactly the text that the same edits make
//    on a document of their own (for a UTF-16LE file: that text encoded);
//  - the edited text, parsed afresh, reads the same as the edited document;
//  - a value written under a section and a key it can be read back under is
//    read back as written, also as an integer;
//  - writing record lines in one go gives the bytes of writing them one by
//    one;
//  - the numbered items item0, item1, ... end within the text's lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/inidocument.h"
#include "myutils/inifile.h"
#include "platform/platform.h"
#include "platform/testing/memory_fs.h"

namespace {

constexpr char kFile[] = "C:\\fuzz\\setup.ini";
constexpr char kLinesFile[] = "C:\\fuzz\\lines.ini";
constexpr char kOneByOneFile[] = "C:\\fuzz\\one-by-one.ini";
constexpr uint32_t kBuffer = 32770;

/// Bytes shown with the unprintable ones escaped.
std::string Show(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

/// With ORVELA_FUZZ_TRACE set, every edit is written to standard error (to
/// see what led to a finding).
void Trace(int op, std::string_view section, std::string_view key, std::string_view value) {
  static const bool on = std::getenv("ORVELA_FUZZ_TRACE") != nullptr;
  if (on)
    std::fprintf(stderr, "op %d [%s] [%s] [%s]\n", op, Show(section).c_str(), Show(key).c_str(),
                 Show(value).c_str());
}

[[noreturn]] void Fail(const char* what, std::string_view a = {}, std::string_view b = {}) {
  std::fprintf(stderr, "ini_fuzz: %s\n  [%s]\n  [%s]\n", what, Show(a).c_str(), Show(b).c_str());
  std::abort();
}

void Check(bool ok, const char* what, std::string_view a = {}, std::string_view b = {}) {
  if (!ok) Fail(what, a, b);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool HasOuterBlanks(std::string_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }
bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

/// A section name that a header written for it gives back: no line end, no
/// blanks at its ends once the caller's spaces are gone, and no ']' at a
/// character start nor a lead byte that would take the ']' after it.
bool ValidSection(std::string_view name) {
  name = TrimSpaces(name);
  if (HasLineEnd(name) || HasOuterBlanks(name)) return false;
  size_t i = 0;
  while (i < name.size()) {
    if (name[i] == ']') return false;
    i += IsSjisLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
  }
  return i == name.size();
}

/// A key name that a key line written for it gives back.
bool ValidKey(std::string_view name) {
  name = TrimSpaces(name);
  if (HasLineEnd(name) || HasOuterBlanks(name) || name.find('=') != std::string_view::npos)
    return false;
  return name.empty() || (name.front() != '[' && name.front() != ';');
}

/// A value that a read gives back as it was written.
bool ValidValue(std::string_view value) {
  if (HasLineEnd(value) || HasOuterBlanks(value)) return false;
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

/// The text up to its first NUL, as the profile routines pass their texts on.
std::string_view AsCString(std::string_view s) { return s.substr(0, s.find('\0')); }

/// The names and values in a text, found by a plain reading of its lines, to
/// aim the edits at what is there.
struct Found {
  std::vector<std::string> sections, keys, values;
};

Found Scan(std::string_view text) {
  Found found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end + (end < text.size() ? 1 : 0);
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (found.sections.size() < 12) found.sections.emplace_back(line.substr(1, line.find(']') - 1));
    } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
      if (found.keys.size() < 24) found.keys.emplace_back(line.substr(0, eq));
      if (found.values.size() < 12) found.values.emplace_back(line.substr(eq + 1));
    }
  }
  return found;
}

/// Names and values that the programs use or that sit on an edge of the rules.
const std::vector<std::string>& Awkward() {
  static const std::vector<std::string> awkward = {
      "", " ", "options", "OPTIONS", "preextractlist", "INSTALLEDFILE", "item0", "item1",
      "Version", "x=y", "[s]", "a]b", ";c", "\tt", "q\r\nz=1", "\r", "\"quoted\"", "'q'",
      "\x83\x5d",            // ゾ: second byte ']'
      "\x95\x5c\x83\x41",    // 表ア: second bytes '\' and 'A'
      "\x83",                // a lead byte alone
      " spaced ", std::string("nul\0inside", 10), "0x7fffffff", "-12", "C:\\Program Files\\"};
  return awkward;
}

/// One of the candidates, chosen by the input.
const std::string& Pick(FuzzedDataProvider& in, const std::vector<std::string>& candidates) {
  return candidates[in.ConsumeIntegralInRange<size_t>(0, candidates.size() - 1)];
}

/// The ini engine's view of a UTF-16LE file: its characters in the code page.
std::string Decode(std::string_view bytes) {
  std::u16string wide((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                    static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
  return platform::Current().system->WideToAnsi(wide);
}

std::string EncodeUtf16(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : platform::Current().system->AnsiToWide(text)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

struct Harness {
  platform::testing::MemoryFileSystem fs;
  platform::ScopedServices services{platform::Services{&fs, nullptr, nullptr, nullptr, nullptr}};
};

class Run {
 public:
  Run(platform::testing::MemoryFileSystem& fs, std::string_view bytes)
      : fs_(fs), original_(bytes), utf16_(bytes.starts_with("\xFF\xFE")),
        model_(utf16_ ? Decode(bytes) : std::string(bytes)) {
    fs_.Put(kFile, bytes);
    const Found found = Scan(model_.Text());
    sections_ = found.sections;
    keys_ = found.keys;
    values_ = found.values;
    for (const std::string& s : Awkward()) {
      sections_.push_back(s);
      keys_.push_back(s);
      values_.push_back(s);
    }
  }

  void Step(FuzzedDataProvider& in) {
    const std::string section = Pick(in, sections_);
    const std::string key = Pick(in, keys_);
    const std::string value = Pick(in, values_);
    const int op = in.ConsumeIntegralInRange(0, 8);
    Trace(op, section, key, value);
    switch (op) {
      case 0:
        Write(section, key, value);
        break;
      case 1: {  // an integer
        const int32_t number = in.ConsumeIntegral<int32_t>();
        Write(section, key, IntToDec(number));
        if (ValidSection(section) && ValidKey(key))
          Check(IniReadInt(kFile, section, key, number ^ 1) == number, "integer read back",
                IntToDec(number), IniReadString(kFile, section, key, "", kBuffer));
        break;
      }
      case 2:
        Check(IniWriteString(kFile, section, key, std::nullopt), "delete key failed");
        Changed(model_.DeleteKey(section, key));
        break;
      case 3:
        Check(IniWriteString(kFile, section, std::nullopt, std::nullopt), "delete section failed");
        Changed(model_.DeleteSection(section));
        break;
      case 4: {  // through the profile routines, which cut texts at a NUL
        SelectProfile(kFile, section);
        ProfileWriteStr(key, value);
        const std::string_view s = AsCString(section), k = AsCString(key), v = AsCString(value);
        Changed(value.empty() ? model_.DeleteKey(s, k) : model_.Write(s, k, v));
        break;
      }
      case 5: {  // several keys of one section in one go
        std::vector<std::pair<std::string, std::string>> pairs;
        const size_t count = in.ConsumeIntegralInRange(1, 3);
        for (size_t i = 0; i < count; ++i) pairs.emplace_back(Pick(in, keys_), Pick(in, values_));
        Check(IniWriteStrings(kFile, section, pairs), "write strings failed");
        for (const auto& [k, v] : pairs) Changed(model_.Write(section, k, v));
        break;
      }
      case 6:
        RecordLines(in, section);
        break;
      case 7:
        Forget();
        break;
      default:
        NumberedItems(section);
        break;
    }
    CheckFile();
    Reparse(section, key);
  }

  /// The next call reads the file afresh, as after another process's change.
  /// A UTF-16LE file's text is then what the code page keeps of it.
  void Forget() {
    IniForgetFiles();
    if (utf16_ && changed_) model_ = TIniDocument(Decode(*fs_.Contents(kFile)));
  }

  /// Reads and integer reads of names found in the text.
  void Reads() {
    for (size_t s = 0; s < std::min<size_t>(sections_.size(), 4); ++s) {
      NumberedItems(sections_[s]);
      for (size_t k = 0; k < std::min<size_t>(keys_.size(), 8); ++k)
        Read(sections_[s], keys_[k]);
    }
  }

 private:
  void Write(const std::string& section, const std::string& key, const std::string& value) {
    Check(IniWriteString(kFile, section, key, value), "write failed");
    Changed(model_.Write(section, key, value));
    if (!ValidSection(section) || !ValidKey(key) || !ValidValue(value)) return;
    // A UTF-16LE file keeps only what the code page round trip keeps.
    if (utf16_ && platform::Current().system->WideToAnsi(
                      platform::Current().system->AnsiToWide(value)) != value)
      return;
    Check(IniReadString(kFile, section, key, "\x01", kBuffer) == value, "value read back",
          value, IniReadString(kFile, section, key, "\x01", kBuffer));
  }

  /// One read through the engine against the document.
  void Read(std::string_view section, std::string_view key) {
    std::optional<std::string_view> expected = model_.Find(section, key);
    const std::string got = IniReadString(kFile, section, key, "def  ", kBuffer);
    Check(got == (expected ? expected->substr(0, kBuffer - 1) : "def"), "read", got,
          expected.value_or("(none)"));
    const int32_t number = IniReadInt(kFile, section, key, -7);
    if (!expected || expected->empty()) {
      Check(number == -7, "integer default");
    } else if (expected->size() <= 9 && expected->find_first_not_of("0123456789") == std::string_view::npos) {
      Check(number == std::stoi(std::string(*expected)), "decimal integer", *expected);
    }
  }

  /// The items item0, item1, ... as the installer and the uninstaller list
  /// them: up to the first one missing or empty.
  void NumberedItems(std::string_view section) {
    SelectProfile(kFile, section);
    size_t n = 0;
    for (;; ++n) {
      const std::string key = "item" + IntToDec(static_cast<int32_t>(n));
      const std::string value = ProfileReadStr(key, "");
      std::optional<std::string_view> expected = model_.Find(AsCString(section), key);
      Check(value == AsCString(expected.value_or("").substr(0, kBuffer - 1)), "numbered item",
            value, expected.value_or(""));
      if (value.empty()) break;
      // Each item is a line of its own.
      Check(n < static_cast<size_t>(std::count(model_.Text().begin(), model_.Text().end(), '=')),
            "numbered items without end");
    }
  }

  /// Writes a list of record lines in one go to one copy of the file and key
  /// by key to another: the two must end up the same.
  void RecordLines(FuzzedDataProvider& in, const std::string& section) {
    if (!ValidSection(section)) return;
    const bool missing = in.ConsumeBool();
    const std::string start = fs_.Contents(kFile).value_or("");
    fs_.Unlink(kLinesFile);
    fs_.Unlink(kOneByOneFile);
    if (!missing) {
      fs_.Put(kLinesFile, start);
      fs_.Put(kOneByOneFile, start);
    }
    std::string lines;
    std::vector<std::pair<std::string, std::string>> pairs;
    const int32_t first = in.ConsumeIntegralInRange(0, 3);
    const size_t count = in.ConsumeIntegralInRange(1, 5);
    for (size_t i = 0; i < count; ++i) {
      // As the extraction records an entry: up to its NUL, without line ends.
      const std::string value(AsCString(Pick(in, values_)));
      if (value.empty() || HasLineEnd(value)) continue;
      pairs.emplace_back("item" + IntToDec(first + static_cast<int32_t>(pairs.size())), value);
      lines += pairs.back().first + "=" + value + "\r\n";
    }
    Check(IniWriteKeyLines(kLinesFile, section, lines), "write key lines failed");
    for (const auto& [k, v] : pairs)
      Check(IniWriteString(kOneByOneFile, section, k, v), "write one by one failed");
    Check(fs_.Contents(kLinesFile) == fs_.Contents(kOneByOneFile), "lines in one go",
          fs_.Contents(kLinesFile).value_or("(none)"), fs_.Contents(kOneByOneFile).value_or("(none)"));
  }

  void Changed(const std::optional<TIniChange>& change) {
    if (change) changed_ = true;
  }

  /// The file holds the document's text.
  void CheckFile() {
    const std::string bytes = fs_.Contents(kFile).value_or("(none)");
    const std::string expected =
        !changed_ ? original_ : utf16_ ? EncodeUtf16(model_.Text()) : model_.Text();
    Check(bytes == expected, "file contents", bytes, expected);
  }

  /// The text parsed afresh reads as the edited document does.
  void Reparse(const std::string& section, const std::string& key) {
    const TIniDocument fresh(model_.Text());
    auto same = [&](std::string_view s, std::string_view k) {
      if (fresh.HasSection(s) != model_.HasSection(s) || fresh.Find(s, k) != model_.Find(s, k))
        Fail("the text parsed afresh reads otherwise", std::string(s) + "] [" + std::string(k),
             model_.Text());
    };
    same(section, key);
    for (size_t s = 0; s < std::min<size_t>(sections_.size(), 3); ++s) {
      same(sections_[s], key);
      for (size_t k = 0; k < std::min<size_t>(keys_.size(), 6); ++k) same(sections_[s], keys_[k]);
    }
    for (size_t k = 0; k < std::min<size_t>(keys_.size(), 6); ++k) same(section, keys_[k]);
  }

  platform::testing::MemoryFileSystem& fs_;
  const std::string original_;
  const bool utf16_;
  TIniDocument model_;
  bool changed_ = false;
  std::vector<std::string> sections_, keys_, values_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  harness.fs.Clear();
  IniForgetFiles();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Run run(harness.fs, bytes);
  run.Reads();
  FuzzedDataProvider in(data, size);
  for (int step = 0; step < 12 && in.remaining_bytes() > 0; ++step) run.Step(in);
  run.Forget();
  run.Reads();
  // Nothing of this input stays allocated (kept files, files, the profile's
  // names), so that libFuzzer's leak check has nothing to look into.
  IniForgetFiles();
  harness.fs.Clear();
  SelectProfile("", "");
  return 0;
}
