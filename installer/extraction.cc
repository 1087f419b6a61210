#include "installer/extraction.h"

#include <algorithm>
#include <optional>

#include "czarchive/czarchive.h"
#include "installer/frontend.h"
#include "installer/rollback.h"
#include "installer/startup.h"
#include "installer/state.h"
#include "installer/texts.h"
#include "myutils/MyUtils.h"
#include "myutils/inifile.h"

namespace installer {
namespace {

constexpr char kSection[] = "INSTALLEDFILE";
/// How long the full bar stays on screen after a run.
constexpr uint32_t kClosingPause = 500;

void RecordWriteFailed(std::string_view path) {
  ShowError(std::string(texts::kRecordWriteFailed) + "\r\n" + std::string(path));
}

}  // namespace

bool TInstalledFileRecord::Add(int index, std::string_view entry_name) {
  const std::string key = "item" + IntToDec(index);
  // The value as a profile write takes it: up to its first zero byte.
  std::string value = ToBackslashes(entry_name.substr(0, entry_name.find('\0')));
  // An empty value would delete the key and end the list there (a reader
  // stops at the first missing item); a value with a line break would not
  // stay one line of the list. Either way the record could not list it.
  if (value.empty() || value.find_first_of("\r\n") != std::string::npos) return false;
  pending_ += key;
  pending_ += '=';
  pending_ += value;
  pending_ += "\r\n";
  return true;
}

bool TInstalledFileRecord::Flush() {
  if (pending_.empty()) return true;
  const bool written = IniWriteKeyLines(setup_path_, kSection, pending_);
  pending_.clear();
  pending_.shrink_to_fit();
  return written;
}

TExtractionRun::TExtractionRun(TInstallerContext& context) : context_(context) {}

TExtractionRun::~TExtractionRun() = default;

bool TExtractionRun::Open(TInstallJournal* journal, TEntryCheck check) {
  TInstallOptions& o = context_.InstallOptions;
  // Without an install folder the entries would land below the root of the
  // current drive (or the current folder): refuse instead.
  if (o.InstallDir.empty()) {
    ShowError(texts::kNoInstallFolder);
    return false;
  }
  reader_ = std::make_unique<TZlibArchiver>(o.ArchivePath);
  TZlibArchiver& reader = *reader_;
  reader.SetConfirmOverwrite(o.ConfirmOverwrite);
  reader.SetUseFolders(o.UseFolders);
  // A file an earlier install left exactly as this one would is not set
  // aside and written again: a reinstall then costs little more than a
  // check of the files.
  reader.SetKeepFilesInPlace(true);
  reader.SetWatcher(journal);
  const uint32_t not_run = static_cast<uint32_t>(std::max(o.PreExtractedCount, 0));
  if (journal) reader.SetWholeFolders(not_run);
  if (check) {
    reader.SetInspector([&](uint64_t index, uint64_t count, std::string_view name) {
      return index + not_run >= count || check(name);
    });
  }
  count_ = reader.OpenArchive();
  reader.SetInspector({});
  // An archive that did not open has been reported (and is closed); one
  // without entries is open, and the run finds nothing to extract in it.
  return count_ > 0 || reader.ZipHandle != nullptr;
}

bool ExtractCharacter(TInstallerContext& context, TFrontEnd& front, TInstallJournal* journal) {
  TExtractionRun run(context);
  return run.Open(journal) && run.Run(front);
}

bool TExtractionRun::Run(TFrontEnd& front) {
  if (!reader_) return false;
  TInstallOptions& o = context_.InstallOptions;
  const std::string setup = o.WorkDir + texts::kSetupFileName;
  SelectProfile(setup, kSection);
  o.InstallDir = EnsureTrailingChar(o.InstallDir, '\\');

  // The record lists what this run writes and nothing else: keys the
  // package's setup file brought along would survive past the last one
  // written here.
  if (!IniWriteString(setup, kSection, std::nullopt, std::nullopt)) {
    RecordWriteFailed(setup);
    return false;
  }

  TZlibArchiver& reader = *reader_;
  const uint32_t count = count_;
  const int64_t n = static_cast<int64_t>(count) - o.PreExtractedCount;
  if (n <= 0) {
    if (count > 0) reader.CloseArchive();
    return false;
  }

  front.OpenProgress("\"" + o.AppName + "\" " + texts::kInstalling);
  // The bar takes n as a 16-bit value.
  front.SetProgressRange(static_cast<uint16_t>(n));

  TInstalledFileRecord record(setup);
  // Whether the message record holds the quit message: what the last pump
  // that removed a message removed last.
  bool quit_in_record = false;
  auto pump = [&] {
    const TPumpResult met = front.PumpMessages();
    if (met != TPumpResult::kNothing) quit_in_record = met == TPumpResult::kQuit;
  };

  bool cancelled = false;
  bool closed_by_reader = false;
  int r = 0;
  std::string name;
  for (int64_t k = 1; k <= n; ++k) {
    if (quit_in_record) {
      cancelled = true;
      break;
    }
    pump();
    r = reader.ExtractNext(name, o.InstallDir);
    if (r == 0) break;
    if (!record.Add(static_cast<int>(k - 1), name)) {
      // An entry the record cannot list could never be removed.
      RecordWriteFailed(setup);
      r = 0;
      break;
    }
    front.SetProgressPosition(static_cast<int32_t>(k));
    pump();
    if (r == -1) {
      closed_by_reader = true;
      r = 1;
      break;
    }
  }
  if (!closed_by_reader) reader.CloseArchive();
  // The record is complete in the file before anyone can look at it, or
  // the run fails.
  if (!record.Flush() && r != 0) {
    RecordWriteFailed(setup);
    r = 0;
  }

  if (cancelled) {
    AskUser(texts::kCancelled, platform::kMbOk);
    r = 0;
  } else if (!o.Silent) {
    front.Pause(kClosingPause);
  }
  front.CloseProgress();
  return r == 1;
}

}  // namespace installer
