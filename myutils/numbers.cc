// Numbers as text, written as wsprintfA writes "%d" and "%0<width>x".
#include <charconv>
#include <string>

#include "myutils/MyUtils.h"

namespace {

/// The widest field: results are held to 256 characters, as wsprintfA's
/// callers size them.
constexpr int kMaxHexWidth = 256;

}  // namespace

std::string IntToDec(int32_t value) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

std::string IntToHexStr(uint32_t value, int width) {
  // A width below 1 asks for no padding; one above the 256-character limit
  // is held to it.
  if (width < 1) width = 1;
  if (width > kMaxHexWidth) width = kMaxHexWidth;
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  std::string hex(digits, end);
  // Padded on the left, never cut.
  if (hex.size() < static_cast<size_t>(width)) hex.insert(0, width - hex.size(), '0');
  return hex;
}
