/*
 * A silent run's message sink. ShowMessage flattens each box into one bracketed caption-and-text
 * line and answers it at once. Note writes that line to standard error and appends it to the log
 * at SilentLogPath.
 */
#include "installer/silent.h"

#include <memory>

#include "installer/texts.h"

namespace installer {

std::string SilentLogPath() {
  const std::string temp = platform::Current().system->TempPath();
  // An empty temporary folder gives an empty log path, so Note then writes to standard error only.
  return temp.empty() ? std::string() : temp + texts::kSilentLogName;
}

int TSilentUserInterface::ShowMessage(platform::WindowHandle, std::string_view text,
                                      std::string_view caption, unsigned flags) {
  // One line per box: its caption, then its text with line breaks as blanks.
  std::string line = "[";
  line.append(caption).append("] ");
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  Note(line);
  // Yes/No boxes are answered Yes and every other kind OK. The low four bits hold the button set.
  return (flags & 0xF) == platform::kMbYesNo ? platform::kIdYes : platform::kIdOk;
}

void TSilentUserInterface::Note(std::string_view line) {
  platform::Current().system->WriteStandardError(std::string(line) + "\n");
  if (log_path_.empty()) return;
  std::unique_ptr<platform::File> log =
      platform::Current().fs->Open(log_path_, platform::OpenMode::ReadWriteAlways);
  // Seeking to the end makes each run append. If the open or the seek fails, the line reaches only
  // standard error.
  if (!log || !log->Seek(0, 2)) return;
  const std::string bytes = std::string(line) + "\r\n";
  log->Write(bytes.data(), bytes.size());
}

}  // namespace installer
