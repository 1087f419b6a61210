#include "platform/posix/command_line.h"

#include <gtest/gtest.h>

namespace platform::posix {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Args args;
};

TEST(SplitCommandLineTest, FollowsCommandLineToArgvW) {
  const SplitCase cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog a  b\tc ", {"prog", "a", "b", "c"}},
      // The program name: quotes group, backslashes are plain.
      {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
      {"\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},
      {"\"a\"b c", {"a", "b", "c"}},
      {"\"unterminated name", {"unterminated name"}},
      {" lead", {"", "lead"}},
      // Quoted parts, also in the middle of an argument.
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p x\"a b\"y", {"p", "xa by"}},
      {"p \"\"", {"p", ""}},
      {"p \"open to the end", {"p", "open to the end"}},
      // Backslashes: literal unless they precede a quote.
      {"p C:\\dir\\ x", {"p", "C:\\dir\\", "x"}},
      {"p a\\\\b", {"p", "a\\\\b"}},
      {"p a\\\"b", {"p", "a\"b"}},            // 1 -> a quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},    // 2 -> 1 and a quoted part
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},      // 3 -> 1 and a quote
      {"p \"C:\\dir\\\\\" x", {"p", "C:\\dir\\", "x"}},
      // Runs of quotes.
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"\"a\"\"\"", {"p", "\"a\""}},
      {"p \"a\"\" b\"", {"p", "a\"", "b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace platform::posix
