/*
 * Turns each message box into one log line: ShowMessage flattens the box to "[caption] text" and
 * passes it to Note, which sends it to the sink or standard error and then appends it to the log
 * file, opened anew for every line.
 */
#include "myutils/silentui.h"

#include <memory>

std::string SilentLogPath(std::string_view file_name) {
  const std::string temp = platform::Current().system->TempPath();
  // An empty path here later makes Note skip the log.
  if (temp.empty()) return {};
  return std::string(temp).append(file_name);
}

int TSilentUserInterface::ShowMessage(platform::WindowHandle, std::string_view text,
                                      std::string_view caption, unsigned flags) {
  std::string line = "[";
  line.append(caption).append("] ");
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  Note(line);
  // Only the low four flag bits choose the buttons; a Yes/No box is answered Yes, every other box
  // OK.
  return (flags & 0xF) == platform::kMbYesNo ? platform::kIdYes : platform::kIdOk;
}

void TSilentUserInterface::Note(std::string_view line) {
  if (sink_)
    sink_(line);
  else
    platform::Current().system->WriteStandardError(std::string(line).append("\n"));
  if (log_path_.empty()) return;
  std::unique_ptr<platform::File> log =
      platform::Current().fs->Open(log_path_, platform::OpenMode::kReadWriteAlways);
  if (!log || !log->Seek(0, 2)) return;
  const std::string bytes = std::string(line).append("\r\n");
  log->Write(bytes.data(), bytes.size());
}
