// Fuzz target: arbitrary bytes as a package, read the way the installer
// reads one (a sequential run with folders into an install folder, then
// lookups by name into a working folder), with every message box answered at
// once. The file system aborts on anything written outside the folder that
// the current step extracts into.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "czarchive/czarchive.h"
#include "czarchive/fuzz/confined_fs.h"
#include "platform/platform.h"

namespace {

/// Answers every box at once: OK, or Yes and No in turn for questions.
class SilentUserInterface : public platform::UserInterface {
 public:
  int ShowMessage(platform::WindowHandle, std::string_view, std::string_view,
                  unsigned flags) override {
    if ((flags & 0xF) != platform::kMbYesNo) return platform::kIdOk;
    yes_ = !yes_;
    return yes_ ? platform::kIdYes : platform::kIdNo;
  }

 private:
  bool yes_ = false;
};

namespace fs = std::filesystem;

struct Harness {
  Harness() : confined(platform::Current().fs) {
    std::string templ = (fs::temp_directory_path() / "orvela-fuzz-XXXXXX").string();
    root = mkdtemp(templ.data());
    install = root / "install";
    work = root / "work";
    services.emplace(platform::Services{&confined, nullptr, &ui, nullptr, nullptr});
  }
  ~Harness() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  /// A core path: the POSIX backend names "/tmp/x" as "\tmp\x".
  static std::string Core(const fs::path& native, bool folder) {
    std::string p = native.string() + (folder ? "/" : "");
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }

  fs::path root, install, work;
  SilentUserInterface ui;
  czarchive::fuzzing::ConfinedFileSystem confined;
  std::optional<platform::ScopedServices> services;
};

/// Made on first use; removes its scratch folder when the process exits
/// normally (after a crash it stays, for a look at what was written).
Harness& TheHarness() {
  static Harness harness;
  return harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = TheHarness();
  // Start from empty folders, so the disk does not fill up.
  std::error_code ignored;
  fs::remove_all(h.install, ignored);
  fs::remove_all(h.work, ignored);
  fs::path package = h.root / "package.exe";
  std::ofstream(package, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::string package_path = Harness::Core(package, false);

  {
    h.confined.Confine(h.install);
    TZlibArchiver run(package_path);
    run.SetConfirmOverwrite(size % 2 == 1);
    uint32_t count = run.OpenArchive();
    std::string name;
    // ExtractNext ends the run itself (0 or -1); the bound only guards
    // against a reader that would not.
    for (uint64_t i = 0; i <= count; ++i)
      if (run.ExtractNext(name, Harness::Core(h.install, true)) != 1) break;
    run.CloseArchive();
  }
  {
    h.confined.Confine(h.work);
    TZlibArchiver lookup(package_path);
    lookup.SetUseFolders(false);
    lookup.ExtractNamed("$preextractdir$\\_$$$setting$$$_.ini", Harness::Core(h.work, true));
    lookup.ExtractNamed("$PREEXTRACTDIR$\\DROPFIG.EX_", Harness::Core(h.work, true));
  }
  return 0;
}
