#include "myutils/inifile.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "myutils/inidocument.h"
#include "platform/platform.h"

namespace {

using platform::FileStamp;

/// How many files are kept parsed at once. The programs work on one or two
/// ini files at a time; more only costs a re-read.
constexpr size_t kKeptFiles = 4;

/// The buffer, in characters, into which the platform reads a value before
/// it parses it as an integer.
constexpr uint32_t kIntegerBuffer = 30;

/// One file's text as last read or written here.
struct KeptFile {
  std::string path;
  std::optional<FileStamp> stamp;  // the state of the file the text is; nullopt: unknown
  bool utf16 = false;
  TIniDocument doc;
};

/// Most recently used first.
std::vector<KeptFile>& Kept() {
  static std::vector<KeptFile> kept;
  return kept;
}

void Forget(std::string_view path) {
  std::erase_if(Kept(), [path](const KeptFile& kept) { return kept.path == path; });
}

/// The entry of path, moved to the front or made (with no text yet).
KeptFile& Entry(std::string_view path) {
  std::vector<KeptFile>& kept = Kept();
  auto found = std::find_if(kept.begin(), kept.end(),
                            [path](const KeptFile& entry) { return entry.path == path; });
  if (found != kept.end()) {
    std::rotate(kept.begin(), found, found + 1);
  } else {
    if (kept.size() == kKeptFiles) kept.pop_back();
    kept.insert(kept.begin(), KeptFile{std::string(path), std::nullopt, false, TIniDocument()});
  }
  return kept.front();
}

/// The whole contents of an open file; nullopt when reading fails.
std::optional<std::string> ReadAll(platform::File& file) {
  constexpr size_t kChunk = 64 * 1024;
  std::string bytes;
  if (int64_t size = file.Size(); size > 0) bytes.reserve(static_cast<size_t>(size) + 1);
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + kChunk);
    const int64_t got = file.Read(bytes.data() + at, kChunk);
    if (got < 0) return std::nullopt;
    bytes.resize(at + static_cast<size_t>(got));
    if (got == 0) return bytes;
  }
}

bool StartsWithUtf16Bom(std::string_view bytes) { return bytes.starts_with("\xFF\xFE"); }

/// The text of a file: its bytes, or for UTF-16LE after the byte-order mark
/// its characters in the ANSI code page (an odd last byte is dropped).
std::string Decode(std::string bytes, bool utf16) {
  if (!utf16) return bytes;
  std::u16string wide((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
    wide[i] = static_cast<char16_t>(low | high << 8);
  }
  return platform::Current().system->WideToAnsi(wide);
}

/// The bytes of a UTF-16LE file holding text, byte-order mark first.
std::string EncodeUtf16(std::string_view text) {
  const std::u16string wide = platform::Current().system->AnsiToWide(text);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + 2 * wide.size());
  for (char16_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

/// The kept file of path, read again unless stamp (the file's, just taken)
/// vouches for the kept text; null when the file is missing or unreadable.
KeptFile* Load(std::string_view path, const std::optional<FileStamp>& stamp) {
  if (!stamp) {
    Forget(path);
    return nullptr;
  }
  KeptFile& kept = Entry(path);
  if (kept.stamp == stamp) return &kept;

  platform::FileSystem& fs = *platform::Current().fs;
  std::unique_ptr<platform::File> file = fs.Open(path, platform::OpenMode::kReadShared);
  std::optional<std::string> bytes = file ? ReadAll(*file) : std::nullopt;
  file.reset();
  if (!bytes) {
    Forget(path);
    return nullptr;
  }
  kept.utf16 = StartsWithUtf16Bom(*bytes);
  kept.doc = TIniDocument(Decode(std::move(*bytes), kept.utf16));
  // Taken before the read, the stamp differs from the file's as soon as the
  // file changes during or after the read.
  kept.stamp = stamp;
  return &kept;
}

/// Puts an edit of the kept text into the file, which held the text as it
/// was before the edit.
bool Save(std::string_view path, const KeptFile& kept, const TIniChange& change) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadWriteAlways);
  if (!file) return false;
  const std::string& text = kept.doc.Text();
  if (kept.utf16) {
    const std::string bytes = EncodeUtf16(text);
    return file->Seek(0, 0) && file->Write(bytes.data(), bytes.size()) && file->Truncate();
  }
  // The bytes before the edit are in the file already, and so are those after
  // it when the edit kept its length.
  const size_t end = change.removed == change.inserted ? change.offset + change.inserted : text.size();
  if (!file->Seek(static_cast<int64_t>(change.offset), 0) ||
      !file->Write(text.data() + change.offset, end - change.offset))
    return false;
  return change.removed <= change.inserted || file->Truncate();
}

/// The kept state of a file about to be written: loaded (or refreshed) when
/// the file is there; an empty text when it is missing, since deleting from
/// it changes nothing and only a value written makes the file. Null when the
/// file is there but cannot be read.
KeptFile* LoadForWrite(std::string_view path) {
  const std::optional<FileStamp> stamp = platform::Current().fs->Stamp(path);
  if (stamp) return Load(path, stamp);
  KeptFile* kept = &Entry(path);
  *kept = KeptFile{std::string(path), std::nullopt, false, TIniDocument()};
  return kept;
}

/// Writes one change of the kept text to the file. The stamp is taken once
/// the file is closed, so that this state of the file is the one the next
/// call compares with. After a failure the file holds all, part or none of
/// the change: it is read afresh next time.
bool SaveKept(std::string_view path, KeptFile& kept, const TIniChange& change) {
  if (!Save(path, kept, change)) {
    Forget(path);
    return false;
  }
  kept.stamp = platform::Current().fs->Stamp(path);
  return true;
}

/// The platform's integer parser (RtlCharToInteger with base 0).
uint32_t ParseInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t base = 10;
  if (s.size() - i >= 2 && s[i] == '0') {
    switch (s[i + 1]) {
      case 'x': base = 16; i += 2; break;
      case 'o': base = 8; i += 2; break;
      case 'b': base = 2; i += 2; break;
      default: break;
    }
  }
  uint32_t total = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    uint32_t digit = 36;  // belongs to no base
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'z') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z') digit = static_cast<uint32_t>(c - 'A' + 10);
    if (digit >= base) break;
    total = total * base + digit;  // wraps modulo 2^32, as the platform does
  }
  return negative ? 0u - total : total;
}

}  // namespace

std::string IniReadString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view def, uint32_t buffer_size) {
  if (buffer_size == 0) return {};
  std::optional<std::string_view> value;
  if (!file.empty()) {
    if (KeptFile* kept = Load(file, platform::Current().fs->Stamp(file)))
      value = kept->doc.Find(section, key);
  }
  if (!value) {
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    value = def;
  }
  return std::string(value->substr(0, buffer_size - 1));
}

std::vector<std::string> IniReadNumbered(std::string_view file, std::string_view section,
                                         std::string_view prefix, uint32_t buffer_size) {
  std::vector<std::string> values;
  if (buffer_size <= 1 || file.empty()) return values;
  KeptFile* kept = Load(file, platform::Current().fs->Stamp(file));
  if (!kept) return values;
  std::string key(prefix);
  for (uint32_t n = 0;; ++n) {
    key.resize(prefix.size());
    key += std::to_string(n);
    std::optional<std::string_view> value = kept->doc.Find(section, key);
    if (!value || value->empty()) break;
    values.emplace_back(value->substr(0, buffer_size - 1));
  }
  return values;
}

int32_t IniReadInt(std::string_view file, std::string_view section, std::string_view key,
                   int32_t def) {
  const std::string value = IniReadString(file, section, key, "", kIntegerBuffer);
  if (value.empty()) return def;
  return static_cast<int32_t>(ParseInteger(value));
}

bool IniWriteString(std::string_view file, std::string_view section,
                    std::optional<std::string_view> key, std::optional<std::string_view> value) {
  if (file.empty()) return false;
  KeptFile* kept = LoadForWrite(file);
  if (!kept) return false;

  const std::optional<TIniChange> change = !key     ? kept->doc.DeleteSection(section)
                                          : !value ? kept->doc.DeleteKey(section, *key)
                                                   : kept->doc.Write(section, *key, *value);
  return !change || SaveKept(file, *kept, *change);
}

bool IniWriteStrings(std::string_view file, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (pairs.empty()) return true;
  if (file.empty()) return false;
  KeptFile* kept = LoadForWrite(file);
  if (!kept) return false;

  // The edits one by one on the kept text; the bytes before the first one
  // changed are the file's already.
  const size_t old_size = kept->doc.Text().size();
  std::optional<size_t> first;
  for (const auto& [key, value] : pairs) {
    if (const std::optional<TIniChange> change = kept->doc.Write(section, key, value))
      first = first ? std::min(*first, change->offset) : change->offset;
  }
  if (!first) return true;
  return SaveKept(file, *kept,
                  TIniChange{*first, old_size - *first, kept->doc.Text().size() - *first});
}

bool IniWriteKeyLines(std::string_view file, std::string_view section, std::string_view lines) {
  if (lines.empty()) return true;
  if (file.empty()) return false;
  // The first line goes through the document, which makes the section
  // exactly as a write of that key would.
  const size_t first_end = lines.find("\r\n");
  const std::string_view first = lines.substr(0, first_end);
  const size_t equals = first.find('=');
  const std::string_view rest =
      first_end == std::string_view::npos ? std::string_view() : lines.substr(first_end + 2);

  KeptFile* kept = LoadForWrite(file);
  if (!kept) return false;
  if (equals == std::string_view::npos || kept->utf16 || kept->doc.HasSection(section)) {
    // Keys to replace in place, or a file rewritten whole: one by one in
    // memory, written once.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string_view left = lines; !left.empty();) {
      const size_t end = left.find("\r\n");
      const std::string_view line = left.substr(0, end);
      const size_t eq = line.find('=');
      if (eq != std::string_view::npos)
        pairs.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
      left = end == std::string_view::npos ? std::string_view() : left.substr(end + 2);
    }
    return IniWriteStrings(file, section, pairs);
  }

  const std::optional<TIniChange> change =
      kept->doc.Write(section, first.substr(0, equals), first.substr(equals + 1));
  if (!change) return true;
  // Every later key is new and goes after the last one: the lines themselves.
  std::unique_ptr<platform::File> out =
      platform::Current().fs->Open(file, platform::OpenMode::kReadWriteAlways);
  const std::string& text = kept->doc.Text();
  const bool written = out && out->Seek(static_cast<int64_t>(change->offset), 0) &&
                       out->Write(text.data() + change->offset, text.size() - change->offset) &&
                       out->Write(rest.data(), rest.size());
  out.reset();
  // The kept text lacks the appended lines: read the file afresh next time.
  Forget(file);
  return written;
}

void IniForgetFiles() { Kept().clear(); }
