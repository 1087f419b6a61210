/*
 * Turns the text of a Wine registry file into a RegistryHive. LogicalLines splits the text into
 * lines and joins continued hex lists. ParseWineRegistry walks those lines, tracking the key whose
 * section is open, while ReadEscaped, ReadData and ReadHex decode names, paths and data. Key paths
 * and value names are stored folded by FoldRegistryName, so every lookup through HasKey and Find
 * must fold the same way. Texts are kept as UTF-16LE bytes with a terminating NUL, as the registry
 * stores them.
 */
#include "platform/posix/registry_text.h"

#include <algorithm>
#include <vector>

#include "platform/utf8.h"

namespace platform::posix {
namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Gives the value of one hexadecimal digit of either case, or -1 for any other character, which
// callers use to stop scanning.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Code points above 0xFFFF become a surrogate pair. For example, 0x1F600 minus 0x10000 is 0xF600,
// which gives high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

/// Reads an escaped name or text from text[i] up to the unescaped `end`
/// character, leaving i after it. nullopt when `end` never comes.
std::optional<std::u16string> ReadEscaped(std::string_view text, size_t& i, char end) {
  std::u16string out;
  while (i < text.size()) {
    char c = text[i];
    if (c == end) {
      ++i;
      return out;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Shown and compared only: any framed sequence is its value; a byte
      // that frames none is passed over as U+FFFD.
      std::optional<char32_t> c = DecodeUtf8(text, i, Utf8Check::kFraming);
      // A byte that frames no sequence is stepped over by one here, so the scan always moves on.
      if (!c) {
        ++i;
        c = 0xFFFD;
      }
      AppendCodePoint(out, *c);
      continue;
    }
    ++i;
    // A backslash as the very last character has nothing to escape and is kept as itself.
    if (c != '\\' || i >= text.size()) {
      out += static_cast<char16_t>(c);
      continue;
    }
    c = text[i++];
    switch (c) {
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'a': out += u'\a'; break;
      case 'b': out += u'\b'; break;
      case 'f': out += u'\f'; break;
      case 'v': out += u'\v'; break;
      case 'e': out += u'\x1b'; break;
      // \x takes up to four hex digits as one UTF-16 unit, so a following hex letter is absorbed:
      // \x41BC is one unit 0x41BC, not A then BC. With no digit at all, the escape gives a plain
      // x.
      case 'x': {
        uint32_t unit = 0;
        int digits = 0;
        for (; digits < 4 && i < text.size() && HexDigit(text[i]) >= 0; ++digits)
          unit = unit * 16 + static_cast<uint32_t>(HexDigit(text[i++]));
        out += digits ? static_cast<char16_t>(unit) : u'x';
        break;
      }
      default:
        // Octal takes one to three digits. So \0 followed by b is a NUL then b, \377 is 255, and
        // \1234 gives 0123 (83) followed by the character 4.
        if (c >= '0' && c <= '7') {
          uint32_t unit = static_cast<uint32_t>(c - '0');
          for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
               ++digits)
            unit = unit * 8 + static_cast<uint32_t>(text[i++] - '0');
          out += static_cast<char16_t>(unit);
        } else {
          out += static_cast<char16_t>(c);  // \\ \" \[ \] and the like
        }
    }
  }
  // Running out of text before `end` fails even when text was read, so an unterminated name or
  // value line yields no value.
  return std::nullopt;
}

// Writes each unit as two bytes, low byte first, the layout QueryValue reassembles.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

/// A hexadecimal number of up to 8 digits at text[i]; nullopt when none.
std::optional<uint32_t> ReadHex(std::string_view text, size_t& i) {
  uint32_t value = 0;
  size_t start = i;
  // Stops after eight digits, so the value cannot overflow 32 bits.
  while (i < text.size() && i - start < 8 && HexDigit(text[i]) >= 0)
    value = value * 16 + static_cast<uint32_t>(HexDigit(text[i++]));
  if (i == start) return std::nullopt;
  return value;
}

// Advances i past `word` only on an exact match at i. A tail shorter than word compares unequal
// through substr's clamping and fails.
bool Consume(std::string_view text, size_t& i, std::string_view word) {
  if (text.substr(i, word.size()) != word) return false;
  i += word.size();
  return true;
}

/// The data after '=' of a value line; nullopt when it does not parse.
std::optional<RegistryValue> ReadData(std::string_view text, size_t i) {
  RegistryValue value;
  // A plain quoted text is REG_SZ. str(N) overrides the type, but its data still parse as a quoted
  // text.
  value.type = 1;  // REG_SZ
  if (Consume(text, i, "str(")) {
    std::optional<uint32_t> type = ReadHex(text, i);
    if (!type || !Consume(text, i, "):")) return std::nullopt;
    value.type = *type;
  }
  if (Consume(text, i, "\"")) {
    std::optional<std::u16string> string = ReadEscaped(text, i, '"');
    if (!string) return std::nullopt;
    // The terminating NUL is added after decoding, so a text with an escaped \0 keeps both NULs:
    // a\0b gives the units a, NUL, b, NUL.
    value.data = Utf16Bytes(*string + u'\0');
    return value;
  }
  if (Consume(text, i, "dword:")) {
    std::optional<uint32_t> number = ReadHex(text, i);
    if (!number) return std::nullopt;
    value.type = 4;  // REG_DWORD
    // Writes four bytes, least significant first, so 0x12c gives 2c 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) value.data += static_cast<char>(*number >> shift);
    return value;
  }
  if (Consume(text, i, "hex")) {
    value.type = 3;  // REG_BINARY
    // hex(N) carries its type in hexadecimal, so hex(b) is type 11. Without the parenthesis the
    // value stays REG_BINARY.
    if (Consume(text, i, "(")) {
      std::optional<uint32_t> type = ReadHex(text, i);
      if (!type || !Consume(text, i, ")")) return std::nullopt;
      value.type = *type;
    }
    if (!Consume(text, i, ":")) return std::nullopt;
    // Commas and blanks may separate bytes anywhere. Each byte must be two digits, so a lone digit
    // or a non-hex character fails the whole value, while an empty list gives empty data.
    while (i < text.size()) {
      char c = text[i];
      if (c == ',' || c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (i + 1 >= text.size() || HexDigit(c) < 0 || HexDigit(text[i + 1]) < 0)
        return std::nullopt;
      value.data += static_cast<char>(HexDigit(c) * 16 + HexDigit(text[i + 1]));
      i += 2;
    }
    return value;
  }
  // Any other form, such as =-, gives no value.
  return std::nullopt;
}

/// The lines of the text, without line ends, with hex lists that continue
/// over a trailing backslash joined into one line.
/// Joined lines are kept in `joined`.
std::vector<std::string_view> LogicalLines(std::string_view text,
                                           std::vector<std::string>& joined) {
  // The first pass splits on \n and strips one trailing \r, so CRLF files parse the same. A text
  // ending in \n yields no empty last line.
  std::vector<std::string_view> raw;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    raw.push_back(line);
    start = end + 1;
  }
  joined.reserve(raw.size());  // string_views into it must stay valid
  std::vector<std::string_view> lines;
  for (size_t k = 0; k < raw.size(); ++k) {
    std::string_view line = raw[k];
    // Only lines ending in a backslash start a continuation, and a section line starting with [
    // never does.
    if (line.empty() || line.back() != '\\' || line.front() == '[') {
      lines.push_back(line);
      continue;
    }
    std::string whole(line.substr(0, line.size() - 1));
    while (k + 1 < raw.size()) {
      std::string_view next = raw[++k];
      next.remove_prefix(std::min(next.size(), next.find_first_not_of(" \t")));
      bool more = !next.empty() && next.back() == '\\';
      whole.append(next.substr(0, next.size() - (more ? 1 : 0)));
      if (!more) break;
    }
    joined.push_back(std::move(whole));
    // The string_view points into joined, whose reserved capacity keeps it from reallocating while
    // more lines are joined.
    lines.push_back(joined.back());
  }
  return lines;
}

}  // namespace

// Folds by fixed offsets per range. +0x20 applies to A–Z, Latin-1 0xC0–0xDE except × (0xD7), Greek
// 0x391–0x3A9 except 0x3A2, Cyrillic 0x410–0x42F and full-width A–Z. +0x50 maps 0x400–0x40F to
// 0x450–0x45F. Every other unit stays as it is.
std::u16string FoldRegistryName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
        (c >= 0xFF21 && c <= 0xFF3A))
      c = static_cast<char16_t>(c + 0x20);
    else if (c >= 0x400 && c <= 0x40F)
      c = static_cast<char16_t>(c + 0x50);
  }
  return out;
}

// The empty path is the root and always exists. Otherwise, in the sorted map, the first key not
// below path plus backslash is the first possible child, and the key exists as a parent if that
// child starts with that prefix. The added backslash keeps soft from counting as a parent of
// software\....
bool RegistryHive::HasKey(const std::u16string& folded_path) const {
  if (folded_path.empty() || keys.count(folded_path)) return true;
  const std::u16string parent = folded_path + u'\\';
  auto next = keys.lower_bound(parent);
  return next != keys.end() && next->first.compare(0, parent.size(), parent) == 0;
}

const RegistryValue* RegistryHive::Find(const std::u16string& folded_path,
                                        const std::u16string& folded_name) const {
  auto key = keys.find(folded_path);
  if (key == keys.end()) return nullptr;
  auto value = key->second.find(folded_name);
  return value == key->second.end() ? nullptr : &value->second;
}

std::optional<RegistryHive> ParseWineRegistry(std::string_view text) {
  std::vector<std::string> joined;
  std::vector<std::string_view> lines = LogicalLines(text, joined);
  // The header must start the first logical line, with trailing text on it allowed. An empty text
  // fails.
  if (lines.empty() || lines[0].substr(0, kHeader.size()) != kHeader) return std::nullopt;

  RegistryHive hive;
  RegistryHive::Values* current = nullptr;  // values before the first key have none
  for (size_t k = 1; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    size_t i = 0;
    if (line.empty()) continue;
    if (line[0] == '[') {
      ++i;
      std::optional<std::u16string> path = ReadEscaped(line, i, ']');
      // A section line without its closing ] leaves current null, so its values are dropped rather
      // than filed under the previous key. The timestamp after ] is not read. Opening a section
      // creates the key even when no value follows.
      current = path ? &hive.keys[FoldRegistryName(*path)] : nullptr;
      continue;
    }
    std::optional<std::u16string> name;
    if (line[0] == '@') {
      // @ names the default value, stored under the empty name.
      name.emplace();
      ++i;
    } else if (line[0] == '"') {
      ++i;
      name = ReadEscaped(line, i, '"');
    }
    // Anything else is a note (#time=, #link, ;; comments) or unknown.
    if (!name || !current || !Consume(line, i, "=")) continue;
    // A value that does not parse is skipped and leaves any earlier value of that name in place. A
    // later line with the same name replaces the earlier one.
    if (std::optional<RegistryValue> value = ReadData(line, i))
      (*current)[FoldRegistryName(*name)] = std::move(*value);
  }
  return hive;
}

}  // namespace platform::posix
