#include "platform/win32/tests/host_standin.h"

#include "platform/win32/tests/scratch.h"

namespace wintest {

std::wstring HostStandInPath() { return ui::BuildPath(ORVELA_HOST_STANDIN); }

HostStandIn::HostStandIn(const std::wstring& folder, int answer, const std::wstring& title)
    : log_(folder + L"host.log"), answer_(folder + L"host-answer.txt") {
  // Both files are written before the start, so the first 1032 already reads this answer and the
  // log holds only this run.
  SetAnswer(answer);
  WriteFileWide(log_, "");
  std::vector<std::wstring> arguments = {L"--log", log_, L"--answer-file", answer_};
  if (!title.empty()) arguments.insert(arguments.end(), {L"--title", title});
  process_ = ui::Process::Start(HostStandInPath(), arguments);
  // On a failed start window_ stays null, so Ready() is false.
  if (!process_.Started()) return;
  ui::WindowQuery query;
  query.process_id = process_.Id();
  query.class_name = L"TfmActWin";
  query.visible_only = false;
  window_ = ui::WaitForWindow(query);
}

HostStandIn::~HostStandIn() { Stop(); }

void HostStandIn::SetAnswer(int answer) const {
  WriteFileWide(answer_, std::to_string(answer));
}

std::vector<std::string> HostStandIn::Log() const {
  std::string bytes = ReadFileWide(log_);
  std::vector<std::string> lines;
  size_t start = 0;
  // Only lines ended by '\n' are kept: "a\nb" gives {"a"}.
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

std::optional<DWORD> HostStandIn::Stop() {
  if (!process_.Started()) return std::nullopt;
  if (window_ && IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
  window_ = nullptr;
  std::optional<DWORD> code = process_.WaitForExit();
  // The process is reset only once an exit code came, so a later Stop waits again if it still
  // runs.
  if (code) process_ = ui::Process();
  return code;
}

}  // namespace wintest
