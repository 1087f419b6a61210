#include "myutils/inidocument.h"

#include <algorithm>
#include <utility>

#include "myutils/MyUtils.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

/// A name given by the caller loses spaces only: a tab stays part of it.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

/// The form of a name that lookups compare. Only bytes at character starts
/// are folded: the second byte of a double-byte character may lie in A-Z
/// (ア is 0x83 0x41) and must not be confused with another character.
std::string Fold(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folded[i]);
    if (IsSjisLeadByte(c))
      ++i;
    else if (c >= 'A' && c <= 'Z')
      folded[i] = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

/// One line of a text: [start, end) holds its bytes without the line end;
/// next is where the following line starts.
struct Line {
  size_t start, end, next;
};

Line LineAt(std::string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  size_t next = end;
  if (next < text.size()) {
    ++next;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  }
  return {start, end, next};
}

enum class LineKind { kNothing, kHeader, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kNothing;
  std::string_view name;  // of the section or the key
};

/// What one line (without its line end) means.
ParsedLine ParseLine(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  if (first == line.size() || line[first] == ';') return {};
  if (line[first] == '[') {
    // ']' (0x5D) can be the second byte of a double-byte character (ゾ is
    // 0x83 0x5D), so the name is walked character by character.
    size_t i = first + 1;
    while (i < line.size() && line[i] != ']')
      i += IsSjisLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    i = std::min(i, line.size());
    return {LineKind::kHeader, TrimBlanks(line.substr(first + 1, i - first - 1))};
  }
  // '=' (0x3D) is never the second byte of a double-byte character.
  size_t eq = line.find('=', first);
  if (eq == std::string_view::npos) return {};
  return {LineKind::kKey, TrimBlanks(line.substr(first, eq - first))};
}

/// The value of a key line as a read delivers it.
std::string_view ValueOf(std::string_view line) {
  std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TIniDocument::TIniDocument(std::string text) : text_(std::move(text)) { Reindex(); }

std::optional<std::string_view> TIniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const Section* found = Searched(section);
  if (!found) return std::nullopt;
  auto entry = found->keys.find(Fold(TrimSpaces(key)));
  if (entry == found->keys.end()) return std::nullopt;
  Line line = LineAt(text_, found->header + entry->second);
  return ValueOf(std::string_view(text_).substr(line.start, line.end - line.start));
}

std::optional<TIniChange> TIniDocument::Write(std::string_view section_name,
                                            std::string_view key_name,
                                            std::string_view value) {
  section_name = TrimSpaces(section_name);
  key_name = TrimSpaces(key_name);
  std::string line;
  line.reserve(key_name.size() + value.size() + 3);
  line.append(key_name).append("=").append(value).append("\r\n");

  Section* section = Searched(section_name);
  if (!section) {
    std::string header = "[";
    header.append(section_name).append("]\r\n");
    return Append(header + line);
  }
  const size_t index = IndexOf(*section);

  auto entry = section->keys.find(Fold(key_name));
  if (entry != section->keys.end()) {
    // Only what follows the '=' changes, so the file's spelling of the name
    // and anything before the '=' stay as they were.
    const size_t line_start = section->header + entry->second;
    Line old_line = LineAt(text_, line_start);
    const size_t value_start = text_.find('=', line_start) + 1;
    const size_t old_size = old_line.end - value_start;
    if (std::string_view(text_).substr(value_start, old_size) == value) return std::nullopt;
    text_.replace(value_start, old_size, value);
    if (HasLineEnd(value)) {
      Reindex();
    } else if (value.size() != old_size) {
      const ptrdiff_t delta = static_cast<ptrdiff_t>(value.size()) - static_cast<ptrdiff_t>(old_size);
      for (auto& [name, offset] : section->keys)
        if (offset > entry->second) offset += delta;
      section->append += delta;  // it lies after this line
      ShiftAfter(index, delta);
    }
    return TIniChange{value_start, old_size, value.size()};
  }

  const size_t at = section->header + section->append;
  if (at == text_.size()) return Append(line);  // the common case: keys written in order

  text_.insert(at, line);
  ParsedLine parsed = ParseLine(std::string_view(line).substr(0, line.size() - 2));
  if (HasLineEnd(key_name) || HasLineEnd(value) || parsed.kind == LineKind::kHeader) {
    // The line split into several, or opened a section: index it all again.
    Reindex();
  } else {
    if (parsed.kind == LineKind::kKey) {
      // An earlier line may carry the same name once the new one is parsed
      // (a name holding '=' or tabs): the earlier one keeps counting.
      section->keys.try_emplace(Fold(parsed.name), section->append);
      section->append += line.size();
    }
    ShiftAfter(index, static_cast<ptrdiff_t>(line.size()));
  }
  return TIniChange{at, 0, line.size()};
}

std::optional<TIniChange> TIniDocument::DeleteKey(std::string_view section_name,
                                                std::string_view key_name) {
  Section* section = Searched(section_name);
  if (!section) return std::nullopt;
  auto entry = section->keys.find(Fold(TrimSpaces(key_name)));
  if (entry == section->keys.end()) return std::nullopt;
  Line line = LineAt(text_, section->header + entry->second);
  text_.erase(line.start, line.next - line.start);
  // A later key of the same name may now count: index afresh (deletes are rare).
  Reindex();
  return TIniChange{line.start, line.next - line.start, 0};
}

std::optional<TIniChange> TIniDocument::DeleteSection(std::string_view section_name) {
  Section* section = Searched(section_name);
  if (!section) return std::nullopt;
  const size_t start = section->header;
  const size_t end = EndOf(IndexOf(*section));
  text_.erase(start, end - start);
  Reindex();
  return TIniChange{start, end - start, 0};
}

void TIniDocument::IndexFrom(size_t pos) {
  while (pos < text_.size()) {
    Line line = LineAt(text_, pos);
    ParsedLine parsed = ParseLine(std::string_view(text_).substr(line.start, line.end - line.start));
    if (parsed.kind == LineKind::kHeader) {
      Section section;
      section.header = line.start;
      section.append = line.next - line.start;
      section.searched = names_.try_emplace(Fold(parsed.name), sections_.size()).second;
      sections_.push_back(std::move(section));
    } else if (parsed.kind == LineKind::kKey && !sections_.empty() && sections_.back().searched) {
      Section& section = sections_.back();
      section.keys.try_emplace(Fold(parsed.name), line.start - section.header);
      section.append = line.next - section.header;
    }
    pos = line.next;
  }
}

void TIniDocument::Reindex() {
  sections_.clear();
  names_.clear();
  IndexFrom(0);
}

TIniChange TIniDocument::Append(std::string_view bytes) {
  const size_t old_size = text_.size();
  if (old_size > 0 && !IsLineEnd(text_.back())) {
    text_ += "\r\n";
    // That line end belongs to the last line. When the last section's next
    // key was to go after that line, it now goes after its line end.
    if (!sections_.empty()) {
      Section& last = sections_.back();
      if (last.header + last.append == old_size) last.append += 2;
    }
  }
  text_ += bytes;
  // Nothing before old_size changed, and the last section goes on there.
  IndexFrom(old_size);
  return TIniChange{old_size, 0, text_.size() - old_size};
}

std::optional<size_t> TIniDocument::SearchedIndex(std::string_view name) const {
  auto found = names_.find(Fold(TrimSpaces(name)));
  if (found == names_.end()) return std::nullopt;
  return found->second;
}

TIniDocument::Section* TIniDocument::Searched(std::string_view name) {
  std::optional<size_t> i = SearchedIndex(name);
  return i ? &sections_[*i] : nullptr;
}

const TIniDocument::Section* TIniDocument::Searched(std::string_view name) const {
  std::optional<size_t> i = SearchedIndex(name);
  return i ? &sections_[*i] : nullptr;
}

size_t TIniDocument::EndOf(size_t i) const {
  return i + 1 < sections_.size() ? sections_[i + 1].header : text_.size();
}

void TIniDocument::ShiftAfter(size_t i, ptrdiff_t delta) {
  for (size_t j = i + 1; j < sections_.size(); ++j) sections_[j].header += delta;
}
