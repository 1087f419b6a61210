/*
 * Splits command lines by one set of rules for narrow and UTF-16 text. ReadArgument walks one
 * argument, flipping a quoted state at each double quote and stopping at an unquoted blank. Split
 * skips blanks between arguments and drops empty ones. After reads and discards the first argument
 * to find the text behind the program name. Narrow arguments are cut to kMaxArgument units as they
 * are read; UTF-16 ones are kept whole.
 */
#include "installer/cmdline.h"

#include "myutils/MyUtils.h"

namespace installer {
namespace {

/// No limit on an argument's length.
constexpr size_t kUncut = static_cast<size_t>(-1);

template <typename Char>
bool IsBlank(Char c) {
  // The unsigned cast makes bytes 0x80 and above, such as Shift-JIS lead bytes, compare as large
  // values rather than negative ones, so they never count as blanks.
  return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

/// Reads one argument from text at pos (on its first unit, after blanks);
/// leaves pos behind it. Keeps at most `limit` units.
template <typename Char>
std::basic_string<Char> ReadArgument(std::basic_string_view<Char> text, size_t& pos,
                                     size_t limit) {
  std::basic_string<Char> arg;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const Char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    if (arg.size() < limit) arg += c;
  }
  return arg;
}

template <typename Char>
void SkipBlanks(std::basic_string_view<Char> text, size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text, size_t limit) {
  std::vector<std::basic_string<Char>> args;
  size_t pos = 0;
  for (;;) {
    SkipBlanks(text, pos);
    if (pos >= text.size()) return args;
    std::basic_string<Char> arg = ReadArgument(text, pos, limit);
    if (!arg.empty()) args.push_back(std::move(arg));
  }
}

template <typename Char>
std::basic_string_view<Char> After(std::basic_string_view<Char> command_line) {
  size_t pos = 0;
  SkipBlanks(command_line, pos);
  // A limit of 0 keeps nothing, so only pos moves past the name.
  ReadArgument(command_line, pos, 0);
  return command_line.substr(pos);
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  return Split(text, kMaxArgument);
}

std::vector<std::u16string> SplitArguments(std::u16string_view text) {
  return Split(text, kUncut);
}

std::string_view AfterProgramName(std::string_view command_line) { return After(command_line); }

std::u16string_view AfterProgramName(std::u16string_view command_line) {
  return After(command_line);
}

std::string CutArgument(std::string_view argument) { return CutToBytes(argument, kMaxArgument); }

}  // namespace installer
