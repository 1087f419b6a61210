// Splitting Windows paths into folder, name and extension. Only the
// backslash separates components, found by the character walk (LastCharPos)
// so that the 0x5C inside a double-byte character never splits a name.
#include <string>
#include <string_view>

#include "myutils/MyUtils.h"

std::string FileDirWithSlash(std::string_view path) {
  int last = LastCharPos('\\', path);
  return std::string(path.substr(0, last));
}

std::string FileDirNoSlash(std::string_view path) {
  int last = LastCharPos('\\', path);
  // A backslash in first position leaves nothing before it ("\x" gives "").
  if (last <= 1) return std::string();
  return std::string(path.substr(0, last - 1));
}

std::string FileExtOf(std::string_view path) {
  // The last dot anywhere, even in a folder name: "C:\a.b\c" gives ".b\c".
  int dot = LastCharPos('.', path);
  if (dot == 0) return std::string(path);
  return std::string(path.substr(dot - 1));
}

std::string FileNameOf(std::string_view path) {
  int last = LastCharPos('\\', path);
  return std::string(path.substr(last));
}

bool IsParentStep(std::string_view component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.')
      ++dots;
    else if (c != ' ')
      return false;
  }
  return dots >= 2;
}

bool IsPlainName(std::string_view name) {
  if (name.find_first_not_of(". ") == std::string_view::npos) return false;  // empty too
  for (size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
    i += IsSjisLeadByte(static_cast<unsigned char>(c)) ? 2 : 1;
  }
  return true;
}
