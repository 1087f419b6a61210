// Fuzz target: arbitrary bytes as the uninstaller a package carries
// (dropfig.ex_), its FileVersion read as the installer reads it before it
// places the uninstaller: from the bytes in memory and through the file
// system (held in memory here). What is checked:
//  - both ways give the same text;
//  - the text is well formed: no NUL, every lead byte followed by a second
//    byte, and no longer than the input;
//  - a cut of the input gives the same text or none (every read is all or
//    nothing, so a cut can only make one fail);
//  - the version order never holds both ways, nor for a file against itself.
// The memory the reader may take is bounded by the test's -malloc_limit_mb.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/fileversion.h"
#include "installer/registration.h"
#include "installer/version_image.h"
#include "myutils/MyUtils.h"
#include "platform/platform.h"
#include "platform/testing/memory_fs.h"

namespace {

constexpr char kPath[] = "C:\\work\\dropfig.ex_";
constexpr char kInstalled[] = "C:\\OrvelaDesk\\dropfig.exe";

void Check(bool ok, const char* what, std::string_view a = {}, std::string_view b = {}) {
  if (ok) return;
  std::fprintf(stderr, "fileversion_fuzz: %s [%.*s] [%.*s]\n", what, static_cast<int>(a.size()),
               a.data(), static_cast<int>(b.size()), b.data());
  std::abort();
}

bool WellFormed(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return false;
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      if (++i == text.size()) return false;
      const auto trail = static_cast<unsigned char>(text[i]);
      if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
  }
  return true;
}

struct Harness {
  Harness() { fs.Put(kInstalled, installer::testing::TVersionImage().Bytes()); }
  platform::testing::MemoryFileSystem fs;
  platform::ScopedServices services{platform::Services{&fs, nullptr, nullptr, nullptr, nullptr}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  const std::string_view image(reinterpret_cast<const char*>(data), size);

  const std::string version = installer::FileVersionFromImage(image);
  Check(WellFormed(version), "malformed text", version);
  Check(version.size() <= size, "text longer than the file", version);

  harness.fs.Put(kPath, image);
  Check(installer::GetFileVersionStr(kPath) == version, "file and memory differ", version,
        installer::GetFileVersionStr(kPath));

  if (size > 0) {
    for (size_t cut : {size / 2, size - 1, size - 1 - data[0] % size}) {
      const std::string part = installer::FileVersionFromImage(image.substr(0, cut));
      Check(part.empty() || part == version, "a cut reads otherwise", part, version);
    }
  }

  // The installed uninstaller says 1.1.0.0.
  Check(!installer::CompareFileVersions(kPath, kPath), "newer than itself", version);
  Check(!(installer::CompareFileVersions(kPath, kInstalled) &&
          installer::CompareFileVersions(kInstalled, kPath)),
        "newer both ways", version);
  return 0;
}
