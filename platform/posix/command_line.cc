#include "platform/posix/command_line.h"

namespace platform::posix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  if (line.empty()) return args;
  size_t i = 0;
  const size_t n = line.size();

  // The program name knows no escapes: a path may end with a backslash.
  std::string program;
  if (line[0] == '"') {
    for (++i; i < n && line[i] != '"'; ++i) program += line[i];
    if (i < n) ++i;  // the closing quote
  } else {
    for (; i < n && !IsBlank(line[i]); ++i) program += line[i];
  }
  args.push_back(std::move(program));

  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    size_t backslashes = 0;  // the run of backslashes just copied
    int quotes = 0;          // 1 inside a quoted part
    while (i < n && (quotes != 0 || !IsBlank(line[i]))) {
      const char c = line[i++];
      if (c == '\\') {
        arg += c;
        ++backslashes;
        continue;
      }
      if (c != '"') {
        arg += c;
        backslashes = 0;
        continue;
      }
      arg.resize(arg.size() - backslashes / 2);
      if (backslashes % 2 == 1) {
        arg.back() = '"';  // the odd backslash escapes the quote
      } else {
        ++quotes;
      }
      backslashes = 0;
      // A run of quotes: every third one is a literal quote.
      for (; i < n && line[i] == '"'; ++i) {
        if (++quotes == 3) {
          arg += '"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace platform::posix
