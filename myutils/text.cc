// Texts under the Shift-JIS lead-byte rule: the character walk and the
// routines built on it (searching, splitting, separator handling).
//
// The walk visits byte 0, then moves on by two bytes after a lead byte and by
// one byte after any other, so the second byte of a double-byte character
// (0x5C in 表, for one) is never taken for a character of its own. A lead
// byte in the last position is visited and ends the walk.
#include <string>
#include <string_view>

#include "myutils/MyUtils.h"

namespace {

/// Offset of the character start after the one at offset i.
size_t NextCharStart(std::string_view s, size_t i) {
  return i + (IsSjisLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1);
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

/// Every byte `from` at a character start replaced by `to`.
std::string ReplaceAtCharStarts(std::string_view s, char from, char to) {
  std::string result(s);
  for (size_t i = 0; i < result.size(); i = NextCharStart(result, i))
    if (result[i] == from) result[i] = to;
  return result;
}

/// The text up to its first NUL, as the system's string routines see it.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace

bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string CutToBytes(std::string_view s, size_t max_bytes) {
  if (s.size() <= max_bytes) return std::string(s);
  size_t end = 0;
  for (size_t next; (next = NextCharStart(s, end)) <= max_bytes;) end = next;
  return std::string(s.substr(0, end));
}

int LastCharPos(char ch, std::string_view s) {
  int found = 0;
  for (size_t i = 0; i < s.size(); i = NextCharStart(s, i))
    if (s[i] == ch) found = static_cast<int>(i) + 1;
  return found;
}

std::string LowerStr(std::string_view s) {
  // The platform lowers ASCII letters and leaves double-byte characters
  // whole; there is no fixed buffer here, so any length is accepted.
  return platform::Current().system->LowerAnsi(s);
}

bool EndsWithSlash(std::string_view s, int n) {
  if (n < 1 || static_cast<size_t>(n) > s.size()) return false;
  size_t last = static_cast<size_t>(n) - 1;
  if (!IsSlash(s[last])) return false;
  size_t i = 0;
  while (i < last) i = NextCharStart(s, i);
  // Overshooting means the separator is the second byte of a character.
  return i == last;
}

std::string StripTrailingSlash(std::string_view s) {
  if (EndsWithSlash(s, static_cast<int>(s.size()))) s.remove_suffix(1);
  return std::string(s);
}

std::string ToSlashes(std::string_view s) { return ReplaceAtCharStarts(s, '\\', '/'); }

std::string ToBackslashes(std::string_view s) { return ReplaceAtCharStarts(s, '/', '\\'); }

int FindNthStr(std::string_view pattern, std::string_view text, int n) {
  pattern = UpToNul(pattern);
  text = UpToNul(text);
  if (pattern.size() > text.size()) return 0;
  platform::System& system = *platform::Current().system;
  const size_t m = pattern.size();
  int count = 0;
  // Equality is the locale's (case-, kana- and width-sensitive), decided by
  // the platform on the m bytes at each character start.
  const size_t last_start = text.size() - m;
  for (size_t offset = 0; offset <= last_start; offset = NextCharStart(text, offset)) {
    if (system.TextEqual(text.substr(offset, m), pattern)) {
      if (count == n) return static_cast<int>(offset) + 1;
      ++count;
    }
    // An empty pattern is tried at the very end too, where there is no byte
    // to step over.
    if (offset == text.size()) break;
  }
  return 0;
}

int FindStr(std::string_view pattern, std::string_view text) {
  return FindNthStr(pattern, text, 0);
}

bool NthField(std::string& dest, std::string_view s, std::string_view sep, int n) {
  if (s.empty() || sep.empty() || n < 0) return false;
  const int after_last = static_cast<int>(s.size()) + 1;
  int start = 1;
  if (n != 0) {
    // Field n begins where occurrence n - 1 of the separator ends.
    int previous = FindNthStr(sep, s, n - 1);
    if (previous == 0) return false;
    start = previous + static_cast<int>(sep.size());
  }
  int end = FindNthStr(sep, s, n);
  if (end == 0) end = after_last;
  dest = end > start ? std::string(s.substr(start - 1, end - start)) : std::string();
  return true;
}
