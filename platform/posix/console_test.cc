#include "platform/posix/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::posix {
namespace {

/// A message box on memory streams: `input` is what a person would type.
class ConsoleTest : public ::testing::Test {
 protected:
  int Show(const std::string& text, unsigned flags, const std::string& input, bool interactive) {
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (input.empty()) in = fopen("/dev/null", "r");
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    int answer = ConsoleUserInterface(in, out, interactive)
                     .ShowMessage(0, text, "\x8a\x6d\x94\x46", flags);  // 確認
    fclose(in);
    fclose(out);
    shown_.assign(buffer, size);
    free(buffer);
    return answer;
  }
  void TearDown() override { SetUnattendedAnswer(0); }

  std::string shown_;
};

TEST_F(ConsoleTest, ShowsCaptionAndTextInUtf8) {
  // "表\r\nline 2": CR LF becomes a plain line end.
  EXPECT_EQ(Show("\x95\x5c\r\nline 2", kMbOk | kMbIconError, "", false), kIdOk);
  EXPECT_EQ(shown_, "\xe7\xa2\xba\xe8\xaa\x8d: \xe8\xa1\xa8\nline 2\n");
}

TEST_F(ConsoleTest, UnattendedBoxesTakeTheSetAnswerOrTheirFirstButton) {
  struct Case {
    int preset;
    unsigned flags;
    int answer;
  };
  const Case cases[] = {
      {0, kMbYesNo, kIdYes},   {0, kMbOk, kIdOk},     {kIdNo, kMbYesNo, kIdNo},
      {kIdYes, kMbYesNo, kIdYes}, {kIdNo, kMbOk, kIdOk}, {kIdOk, kMbYesNo, kIdYes},
  };
  for (const Case& c : cases) {
    SetUnattendedAnswer(c.preset);
    EXPECT_EQ(Show("q", c.flags, "n\n", false), c.answer) << c.preset << " " << c.flags;
  }
}

TEST_F(ConsoleTest, OnATerminalTheQuestionIsAsked) {
  SetUnattendedAnswer(kIdYes);
  EXPECT_EQ(Show("q", kMbYesNo, "n\n", true), kIdNo);
  EXPECT_EQ(Show("q", kMbYesNo, "maybe\nYES\n", true), kIdYes);  // asked again
  EXPECT_EQ(Show("q", kMbYesNo, "no \r\n", true), kIdNo);
  EXPECT_EQ(Show("q", kMbYesNo, "no", true), kIdNo);  // the input ends the line
  EXPECT_NE(shown_.find("[yes/no] "), std::string::npos);
  SetUnattendedAnswer(kIdNo);
  EXPECT_EQ(Show("q", kMbYesNo, "", true), kIdNo);  // end of input
  EXPECT_EQ(Show("notice", kMbOk, "", true), kIdOk);  // one button: nothing to ask
}

TEST(ReadLineTest, LinesWithoutTheirEnds) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},             // CR LF; a last line without its end
      {"a\rb\r\r\n", {"a\rb\r"}},        // only the CR before the LF goes
      {"\r\n\r\n", {"", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},  // bytes as they come
      {"\x95\x5c\n", {"\x95\x5c"}},
  };
  for (const Case& c : cases) {
    std::string input = c.input;
    FILE* in = input.empty() ? fopen("/dev/null", "r") : fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::string> lines;
    while (std::optional<std::string> line = ReadLine(in)) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.input;
    EXPECT_FALSE(ReadLine(in)) << c.input;  // the end stays the end
    fclose(in);
  }
}

TEST(ReadLineTest, TheEndOfInputIsNotRemembered) {
  char path[] = "/tmp/readline_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* writer = fdopen(fd, "w");
  FILE* in = fopen(path, "r");
  ASSERT_NE(in, nullptr);
  fputs("one\n", writer);
  fflush(writer);
  EXPECT_EQ(ReadLine(in), "one");
  EXPECT_FALSE(ReadLine(in));
  // More input after the end (a terminal after Ctrl-D): read, not refused.
  fputs("two\n", writer);
  fflush(writer);
  EXPECT_EQ(ReadLine(in), "two");
  fclose(in);
  fclose(writer);
  remove(path);
}

}  // namespace
}  // namespace platform::posix
