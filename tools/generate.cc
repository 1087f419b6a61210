/*
 * Builds a benchmark package from seeds alone: fixed character folders, numbered files whose sizes
 * and contents come from a Random stream, a setup file and a pre-extraction entry, zipped after an
 * optional stub and written out. One stream, seeded by seed, feeds every regular draw in order. A
 * second stream, seeded by change_seed, supplies replacement contents for every change_every-th
 * file. A failure to read the stub, fit the ZIP or write the output adds an error finding and
 * returns false.
 */
#include "tools/generate.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "tools/packageview.h"
#include "tools/sourcetree.h"
#include "tools/textcodec.h"
#include "tools/zipwriter.h"

namespace orvpack {
namespace {

/// splitmix64: a small generator whose output is the same everywhere
/// (the standard distributions are not).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state moves by a fixed increment on each call and is then mixed, so each output depends
    // only on the seed and the number of calls so far.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in 0..n (inclusive); the bias of the modulo does not matter here.
  uint32_t UpTo(uint32_t n) { return static_cast<uint32_t>(Next() % (uint64_t{n} + 1)); }

 private:
  uint64_t state_;
};

std::string Noise(Random& random, size_t size) {
  std::string data(size, '\0');
  // Eight bytes per draw, low byte first: for size 10, two draws are made and only the two low
  // bytes of the second are kept.
  for (size_t i = 0; i < size; i += 8) {
    uint64_t bits = random.Next();
    for (size_t k = 0; k < 8 && i + k < size; ++k) data[i + k] = static_cast<char>(bits >> (8 * k));
  }
  return data;
}

/// Text that deflates to about a third: words from a small vocabulary and
/// numbers, in lines, like a character's surface and dialogue files.
std::string Text(Random& random, size_t size) {
  static constexpr const char* kWords[] = {
      "surface", "dialogue", "balloon", "\\s[0]", "\\h", "\\u", "smile", "blink", "shell",
      "menu",    "talk",     "random",  "wait",   "\\e", "OnBoot", "OnClose", "=", ",", "anchor"};
  std::string data;
  data.reserve(size + 32);
  while (data.size() < size) {
    uint64_t bits = random.Next();
    data += kWords[bits % (sizeof kWords / sizeof *kWords)];
    // Separate bit ranges of one draw choose the word, whether a number of up to three digits
    // follows (one time in four) and the separator (a line end one time in nine).
    data += (bits >> 8) % 4 == 0 ? std::to_string((bits >> 16) % 1000) : "";
    data += (bits >> 32) % 9 == 0 ? "\r\n" : " ";
  }
  // The last piece can run past size, and the 32 spare bytes cover that; trimming gives exactly
  // size bytes, and size 0 gives an empty string.
  data.resize(size);
  return data;
}

}  // namespace

bool GeneratePackage(const GenerateRequest& request, Findings& findings) {
  const DosDateTime time = ToDosDateTime(2020, 1, 1, 12, 0, 0);
  const DosDateTime changed_time = ToDosDateTime(2021, 6, 1, 12, 0, 0);
  // Zero means 100, which keeps the divisions and modulo below away from zero.
  const uint32_t per_folder = request.per_folder ? request.per_folder : 100;
  const uint32_t change_every = request.change_every ? request.change_every : 100;
  Random random(request.seed);
  // A stream of its own, so that the unchanged files draw what they would
  // draw without it.
  Random change(request.change_seed.value_or(0));
  auto content = [&](Random& from, uint32_t i) {
    size_t size = from.UpTo(request.max_size);
    return i % 3 == 0 ? Noise(from, size) : Text(from, size);
  };

  std::vector<ZipEntry> entries;
  entries.push_back(Entry("BE/", "", time));
  entries.push_back(Entry("BE/NC/", "", time));
  entries.push_back(Entry("BE/NC/BE-NC.orv", "[character]\r\nname=bench\r\n", time));
  for (uint32_t i = 0; i < request.files; ++i) {
    char folder[32], file[48];
    std::snprintf(folder, sizeof folder, "BE/NC/d%03u/", i / per_folder);
    std::snprintf(file, sizeof file, "%sf%05u.dat", folder, i);
    if (i % per_folder == 0) entries.push_back(Entry(folder, "", time));
    std::string data = content(random, i);
    // With change_every 100, files 99, 199 and so on are replaced. Their usual contents were
    // already drawn from random and are dropped, so later files still match the unchanged package.
    if (request.change_seed && (i + 1) % change_every == 0) {
      std::string other = content(change, i);
      // Equal only by chance (both empty, say); the time differs anyway.
      if (other == data && !other.empty()) other.back() ^= 1;
      entries.push_back(Entry(file, std::move(other), changed_time));
    } else {
      entries.push_back(Entry(file, std::move(data), time));
    }
  }
  entries.push_back(Entry(kSetupEntryName,
                          "[options]\r\nDefaultInstallDir=($ORVELADIR)\r\nInstallMode=0\r\n"
                          "AppName=bench\r\nVendor=BE\r\nType=NC\r\nDialogs=FOLDERSELECT\r\n"
                          "UninstallInfoDir=($INSTALLDIR)\\BE\\NC\\\r\n"
                          "UninstallExeDir=($INSTALLDIR)\r\nVersion=1\r\n"
                          "[preextractlist]\r\nitem0=$preextractdir$\\dropfig.ex_\r\n",
                          time));
  // Drawn from the main stream after all the files, so these bytes also match between the changed
  // and unchanged packages.
  entries.push_back(Entry("$preextractdir$/dropfig.ex_", "MZ" + Noise(random, 4096), time));

  std::string package;
  if (!request.stub.empty() && !ReadWholeFile(request.stub, package)) {
    findings.push_back({Severity::kError, SjisToUtf8(request.stub), "cannot read the stub"});
    return false;
  }
  if (!FitsClassicZip(entries, package.size())) {
    findings.push_back({Severity::kError, "package", "too many or too large files for a ZIP"});
    return false;
  }
  AppendZip(package, entries);
  std::unique_ptr<platform::File> out =
      platform::Current().fs->Open(request.output, platform::OpenMode::kCreateAlways);
  if (!out || !out->Write(package.data(), package.size())) {
    findings.push_back({Severity::kError, SjisToUtf8(request.output), "cannot write the package"});
    return false;
  }
  return true;
}

}  // namespace orvpack
