#include "installer/cmdline.h"

namespace installer {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

/// Reads one argument from text at pos (on its first byte, after blanks);
/// leaves pos behind it.
std::string ReadArgument(std::string_view text, size_t& pos) {
  std::string arg;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    if (arg.size() < kMaxArgument) arg += c;
  }
  return arg;
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t pos = 0;
  for (;;) {
    SkipBlanks(text, pos);
    if (pos >= text.size()) return args;
    std::string arg = ReadArgument(text, pos);
    if (!arg.empty()) args.push_back(std::move(arg));
  }
}

std::string_view AfterProgramName(std::string_view command_line) {
  size_t pos = 0;
  SkipBlanks(command_line, pos);
  ReadArgument(command_line, pos);
  return command_line.substr(pos);
}

}  // namespace installer
