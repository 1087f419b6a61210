#include "installer/console/console_frontend.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "installer/dialogs.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "platform/posix/codec.h"
#include "platform/posix/console.h"
#include "platform/posix/paths.h"

namespace installer::console {
namespace {

/// Set by SIGINT; taken by the next pump as the quit message.
std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

constexpr int kBarWidth = 40;

/// A dialog's or file's caption as the line above what it shows.
std::string Heading(std::string_view caption) {
  return texts::kConsoleHeadingOpen + std::string(caption) + texts::kConsoleHeadingClose;
}

/// True when the answer is the one-letter key, in either case.
bool IsKey(std::string_view answer, char key) {
  return answer.size() == 1 && (answer[0] == key || answer[0] == key - 'a' + 'A');
}

/// The licence dialog on a terminal: the whole text is printed at once (by
/// Show, once the dialog is set up), so its end is shown from then on. A
/// terminal has no window to place or focus.
class ConsoleLicenceView : public TLicenceView {
 public:
  explicit ConsoleLicenceView(TConsoleFrontEnd& front) : front_(front) {}
  void Present() override {}
  void BringToFront() override {}
  void ShowLicence(std::string_view text) override { text_ = text; }
  void SetCaption(std::string_view text) override { caption_ = text; }
  void FocusLicence() override {}
  bool EndOfLicenceShown() override { return shown_; }
  void EnableAgreement() override { agree_enabled_ = true; }
  void End(int result) override { result_ = result; }

  /// Shows the caption and text; they count as read once printed.
  void Show() {
    front_.Print(Heading(caption_) + text_ + "\n\n");
    shown_ = true;
  }

  std::string text_ = texts::kLicenceTemplateText;
  std::string caption_;
  bool shown_ = false;
  bool agree_enabled_ = false;
  std::optional<int> result_;

 private:
  TConsoleFrontEnd& front_;
};

/// The folder dialog on a terminal: the field is the folder shown in the
/// prompt, replaced by what the person types.
class ConsoleFolderView : public TFolderView {
 public:
  void Present() override {}
  void BringToFront() override {}
  void ShowFolder(std::string_view text) override { text_ = CutToBytes(text, kMaxFolderText); }
  std::string TypedFolder() override { return text_; }
  void FocusFolder() override {}
  void ShowChosenFolder(std::string_view text) override { ShowFolder(text); }
  /// A terminal has no folder browser: the folder is typed.
  std::optional<std::string> ChooseFolder(std::string_view) override { return std::nullopt; }
  void End(int result) override { result_ = result; }

  std::string text_;
  std::optional<int> result_;
};

int RunLicence(TConsoleFrontEnd& front, TInstallerContext& context) {
  ConsoleLicenceView view(front);
  TLicenceDialog dialog(view, context);
  dialog.OnInitDialog();
  view.Show();
  dialog.OnSetCursor();  // the text is on screen: test the scroll position again
  while (!view.result_) {
    front.Print(std::string(texts::kReadAll) + "\n" + texts::kConsoleAgreeChoice + texts::kAgree +
                texts::kConsoleRefuseChoice + texts::kDisagree + texts::kConsolePrompt);
    const std::optional<std::string> line = front.ReadLine();
    if (!line) {
      dialog.OnClose();
    } else if (IsKey(*line, texts::kConsoleAgreeKey)) {
      if (view.agree_enabled_) dialog.OnCommand(kIdAgree, 0);
    } else if (IsKey(*line, texts::kConsoleRefuseKey)) {
      dialog.OnCommand(kIdDisagree, 0);
    }
  }
  return *view.result_;
}

/// The core form of a folder typed on the terminal (UTF-8).
std::string CoreFolder(const std::string& typed) {
  const bool drive_path = typed.size() >= 2 && typed[1] == ':';
  if (!drive_path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(typed, error);
    if (!error) {
      if (std::optional<std::string> core = platform::posix::CorePath(full.string())) return *core;
    }
  }
  return platform::posix::Utf8ToAnsi(typed).value_or(typed);
}

int RunFolder(TConsoleFrontEnd& front, TInstallerContext& context) {
  ConsoleFolderView view;
  TFolderDialog dialog(view, context);
  dialog.OnInitDialog();
  front.Print(Heading(texts::kFolderCaption) + texts::kFolderInstruction + "\n\n");
  while (!view.result_) {
    // Folders are shown and typed as this system names them; a drive path
    // (X:\...) names a folder of the Wine prefix and is taken as it is.
    const std::string shown = platform::posix::NativePath(view.text_).value_or(view.text_);
    front.Print(texts::kConsoleFieldOpen);
    std::fwrite(shown.data(), 1, shown.size(), front.Out());
    front.Print(texts::kConsoleFieldPrompt);
    const std::optional<std::string> line = platform::posix::ReadLine(front.In());
    if (!line) {
      dialog.OnCommand(kIdFolderCancel, 0);
      continue;
    }
    if (!line->empty()) view.ShowFolder(CoreFolder(*line));
    dialog.OnCommand(kIdFolderOk, 0);
  }
  return *view.result_;
}

}  // namespace

TConsoleFrontEnd::TConsoleFrontEnd(FILE* in, FILE* out, std::optional<bool> terminal)
    : in_(in), out_(out), terminal_(terminal) {}

void TConsoleFrontEnd::CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a read waiting for an answer ends
  sigaction(SIGINT, &action, nullptr);
}

bool TConsoleFrontEnd::Terminal() const {
  return terminal_ ? *terminal_ : isatty(fileno(out_)) != 0;
}

void TConsoleFrontEnd::Print(std::string_view text) {
  const std::string utf8 = platform::posix::AnsiToUtf8Lenient(text);
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
  std::fflush(out_);
}

std::optional<std::string> TConsoleFrontEnd::ReadLine() {
  std::optional<std::string> line = platform::posix::ReadLine(in_);
  if (!line) return line;
  return platform::posix::Utf8ToAnsi(*line).value_or(*line);
}

void TConsoleFrontEnd::CreateMainWindow() {}

void TConsoleFrontEnd::DestroyMainWindow() { quit_posted_ = true; }

int TConsoleFrontEnd::RunDialog(const TDialogEntry& entry, TInstallerContext& context) {
  switch (entry.Kind) {
    case TDialogKind::kLicence: return RunLicence(*this, context);
    case TDialogKind::kFolder: return RunFolder(*this, context);
    default: return -1;
  }
}

void TConsoleFrontEnd::OpenProgress(std::string_view caption) {
  progress_open_ = true;
  maximum_ = 0;
  position_ = 0;
  drawn_ = -1;
  if (Terminal()) Print(std::string(caption) + "\n");
}

void TConsoleFrontEnd::SetProgressRange(uint16_t maximum) {
  maximum_ = maximum;
  DrawBar();
}

void TConsoleFrontEnd::SetProgressPosition(int32_t position) {
  position_ = position;
  DrawBar();
}

void TConsoleFrontEnd::DrawBar() {
  if (!progress_open_ || !Terminal()) return;
  int32_t shown = position_ < 0 ? 0 : position_;
  if (maximum_ > 0 && static_cast<uint32_t>(shown) > maximum_) shown = static_cast<int32_t>(maximum_);
  const int width = maximum_ == 0 ? 0 : static_cast<int>(int64_t{shown} * kBarWidth / maximum_);
  if (width == drawn_) return;  // drawn only when it changes
  drawn_ = width;
  std::fprintf(out_, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(width), '#').c_str(),
               std::string(static_cast<size_t>(kBarWidth - width), ' ').c_str(),
               width * 100 / kBarWidth);
  std::fflush(out_);
}

TPumpResult TConsoleFrontEnd::PumpMessages() {
  if (interrupted.exchange(false)) quit_posted_ = true;
  if (!quit_posted_) return TPumpResult::kNothing;
  quit_posted_ = false;
  return TPumpResult::kQuit;
}

void TConsoleFrontEnd::CloseProgress() {
  if (progress_open_ && Terminal() && drawn_ >= 0) Print("\n");
  progress_open_ = false;
}

void TConsoleFrontEnd::Pause(uint32_t milliseconds) {
  if (!Terminal()) return;  // nobody sees the bar
  timespec t{static_cast<time_t>(milliseconds / 1000),
             static_cast<long>(milliseconds % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

void TConsoleFrontEnd::Note(std::string_view text) { Print(std::string(text) + "\n"); }

void TConsoleFrontEnd::ShowTextFile(std::string_view path) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadShared);
  if (!file) return;
  std::string text;
  char buffer[16384];
  for (int64_t got; (got = file->Read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  Print(Heading(FileNameOf(path)) + text + "\n");
  if (Terminal() && isatty(fileno(in_))) {
    Print(texts::kConsoleEnterPrompt);
    ReadLine();
  }
}

}  // namespace installer::console
