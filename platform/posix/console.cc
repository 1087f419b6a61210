/*
 * Shows Win32-style message boxes as text. ShowMessage prints the caption and text, converted from
 * code page 932 to UTF-8, and takes the button set from the low four bits of the flags. When the
 * box has more than one button and the console is interactive, Ask prompts on out_ and reads lines
 * from in_ until one names a button. Otherwise, or once input has ended, the process-wide
 * unattended answer is used if the box has that button, and the first button if not.
 */
#include "platform/posix/console.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/posix/codec.h"

namespace platform::posix {
namespace {

// Shared by every ConsoleUserInterface in the process and read afresh by each ShowMessage; atomic,
// so it can be set from another thread.
std::atomic<int> g_unattended_answer{0};

/// The button ids of each MB_ button set (the low four bits), first button first.
std::vector<int> ButtonsOf(unsigned buttons) {
  // Values 7 to 15, which name no set here, fall to the default and give only OK, like 0.
  switch (buttons) {
    case 1: return {kIdOk, kIdCancel};     // MB_OKCANCEL
    case 2: return {3, 4, 5};              // MB_ABORTRETRYIGNORE
    case 3: return {kIdYes, kIdNo, kIdCancel};  // MB_YESNOCANCEL
    case 4: return {kIdYes, kIdNo};        // MB_YESNO
    case 5: return {4, kIdCancel};         // MB_RETRYCANCEL
    case 6: return {kIdCancel, 10, 11};    // MB_CANCELTRYCONTINUE
    default: return {kIdOk};               // MB_OK
  }
}

/// What a person may type for each button id.
const char* WordsOf(int id) {
  switch (id) {
    case kIdOk: return "ok";
    case kIdCancel: return "cancel";
    case 3: return "abort";
    case 4: return "retry";
    case 5: return "ignore";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    case 10: return "try";
    case 11: return "continue";
    default: return "?";
  }
}

/// The text with CR LF line ends shown as plain line ends.
std::string ForDisplay(std::string_view ansi) {
  // A CR not followed by LF stays, so "a\r\nb" shows as "a\nb" but "a\rb" is unchanged.
  std::string text = AnsiToUtf8Lenient(ansi);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

std::optional<std::string> ReadLine(FILE* in) {
  std::string line;
  for (;;) {
    const int c = std::fgetc(in);
    // clearerr also drops the stream's error flag, so a read cut short, or more input after
    // Ctrl-D, is read by the next call.
    if (c == EOF) {
      clearerr(in);
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // Also applies to a last line the input ended: "a\r" at the end gives "a".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void SetUnattendedAnswer(int id) { g_unattended_answer = id; }

ConsoleUserInterface::ConsoleUserInterface(FILE* in, FILE* out, std::optional<bool> interactive)
    : in_(in), out_(out), interactive_(interactive) {}

bool ConsoleUserInterface::Interactive() const {
  if (interactive_) return *interactive_;
  // Both must be terminals: a prompt on a terminal with piped input, or the reverse, would be
  // asked of nobody.
  return isatty(fileno(in_)) && isatty(fileno(out_));
}

std::optional<int> ConsoleUserInterface::Ask(unsigned buttons) {
  const std::vector<int> ids = ButtonsOf(buttons);
  for (;;) {
    std::string prompt;
    // For MB_YESNO this builds "[yes/no] ", the bracket closed by the fprintf below.
    for (int id : ids) prompt += std::string(prompt.empty() ? "[" : "/") + WordsOf(id);
    fprintf(out_, "%s] ", prompt.c_str());
    fflush(out_);
    // Once input has ended, this object never reads again; every later question returns nullopt at
    // once.
    std::optional<std::string> read = input_ended_ ? std::nullopt : ReadLine(in_);
    if (!read) {
      input_ended_ = true;
      return std::nullopt;
    }
    std::string line = std::move(*read);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // After trailing CRs and blanks go and ASCII letters are lowered, "YES " matches yes. A single
    // letter takes the first button in the box's order whose word starts with it, so "c" in
    // MB_CANCELTRYCONTINUE is cancel, never continue. An empty or unknown line prompts again.
    for (char& c : line)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A word or its first letter names a button.
    for (int id : ids)
      if (!line.empty() && (line == WordsOf(id) || (line.size() == 1 && line[0] == WordsOf(id)[0])))
        return id;
  }
}

int ConsoleUserInterface::ShowMessage(WindowHandle, std::string_view text,
                                      std::string_view caption, unsigned flags) {
  fprintf(out_, "%s: %s\n", ForDisplay(caption).c_str(), ForDisplay(text).c_str());
  fflush(out_);
  const unsigned buttons = flags & 0xF;
  const std::vector<int> ids = ButtonsOf(buttons);
  // A one-button box is never asked; it falls through to the preset check below.
  if (ids.size() > 1 && Interactive()) {
    if (std::optional<int> answer = Ask(buttons)) return *answer;
  }
  // A preset the box lacks, such as kIdNo for an MB_OK box, ends in its first button.
  const int preset = g_unattended_answer;
  for (int id : ids)
    if (id == preset) return id;
  return ids.front();
}

}  // namespace platform::posix
