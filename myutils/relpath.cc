#include "myutils/relpath.h"

#include "myutils/MyUtils.h"

namespace {

/// The bytes that may follow a lead byte in code page 932.
bool IsSjisTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsSeparator(unsigned char b) { return b == '\\' || b == '/'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The problem of one component (between separators) by itself.
TRelPathProblem CheckComponent(std::string_view component) {
  if (IsParentStep(component)) return TRelPathProblem::kLeaves;
  if (IsDeviceName(component)) return TRelPathProblem::kDeviceName;
  if (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
    // The last byte is a dot or a space only as a character of its own: a
    // trail byte is never 0x2E or 0x20.
    return TRelPathProblem::kTrailingDotOrSpace;
  }
  return TRelPathProblem::kNone;
}

/// The upper-case double-byte code of a lower-case full-width Latin, Greek
/// or Cyrillic letter of code page 932; the code itself for anything else.
unsigned FoldDoubleByte(unsigned code) {
  if (code >= 0x8281 && code <= 0x829A) return code - 0x8281 + 0x8260;  // ａ-ｚ
  if (code >= 0x83BF && code <= 0x83D6) return code - 0x83BF + 0x839F;  // α-ω
  // а-я: 0x8470-0x847E, then 0x8480-0x8491 (0x847F is no trail byte);
  // А-Я: 0x8440-0x8460.
  if (code >= 0x8470 && code <= 0x847E) return code - 0x8470 + 0x8440;
  if (code >= 0x8480 && code <= 0x8491) return code - 0x8480 + 0x8440 + 15;
  return code;
}

}  // namespace

TRelPathProblem CheckRelativePath(std::string_view path) {
  if (path.empty()) return TRelPathProblem::kNone;
  if (IsSeparator(static_cast<unsigned char>(path[0]))) return TRelPathProblem::kLeaves;

  // Structural problems anywhere come before a component's own: a path that
  // could leave its folder is reported as such even when an earlier
  // component is also a device name.
  TRelPathProblem first_component_problem = TRelPathProblem::kNone;
  size_t component_start = 0;
  for (size_t i = 0; i <= path.size();) {
    if (i == path.size() || IsSeparator(static_cast<unsigned char>(path[i]))) {
      TRelPathProblem problem = CheckComponent(path.substr(component_start, i - component_start));
      if (problem == TRelPathProblem::kLeaves) return problem;
      if (first_component_problem == TRelPathProblem::kNone) first_component_problem = problem;
      component_start = ++i;
      continue;
    }
    unsigned char b = static_cast<unsigned char>(path[i]);
    if (b == ':') return TRelPathProblem::kLeaves;
    if (IsSjisLeadByte(b)) {
      if (i + 1 >= path.size() || !IsSjisTrailByte(static_cast<unsigned char>(path[i + 1])))
        return TRelPathProblem::kLeaves;
      i += 2;
      continue;
    }
    ++i;
  }
  return first_component_problem;
}

bool IsDeviceName(std::string_view component) {
  // Windows reads the part before the first dot, without the blanks that
  // end it, as the device name.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (char c : base) upper += UpperAscii(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" ||
      upper == "CONIN$" || upper == "CONOUT$")
    return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

std::string FoldCase(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (IsSjisLeadByte(b) && i + 1 < name.size()) {
      unsigned code = FoldDoubleByte(b << 8 | static_cast<unsigned char>(name[i + 1]));
      key += static_cast<char>(code >> 8);
      key += static_cast<char>(code & 0xFF);
      i += 2;
      continue;
    }
    key += UpperAscii(name[i]);
    ++i;
  }
  return key;
}
