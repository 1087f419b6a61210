// Fixtures for orvpack's tests: a character's sources written into a scratch
// folder (the stub, the files, the setup file, the pre-extraction files),
// which a test edits to show one fault at a time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/scratch.h"
#include "tools/build.h"
#include "tools/cli.h"
#include "tools/packageview.h"
#include "tools/textcodec.h"

namespace orvpack::fixtures {

// サンプル
inline constexpr char kAppName[] = "\x83\x54\x83\x93\x83\x76\x83\x8b";
// 表情.txt, as a stored name (code page 932) and as a file name on disk (UTF-8)
inline constexpr char kFaceSjis[] = "\x95\x5c\x8f\xee.txt";
inline constexpr char kFaceUtf8[] = "\xe8\xa1\xa8\xe6\x83\x85.txt";

/// A setup file without a fault, line by line (joined with CR LF).
inline std::vector<std::string> GoodSetupLines() {
  return {"[options]",
          "DefaultInstallDir=($ORVELADIR)",
          "InstallMode=0",
          std::string("AppName=") + kAppName,
          "Vendor=AB",
          "Type=CD-01",
          "Dialogs=LICENSEAGREE,FOLDERSELECT",
          "UninstallInfoDir=($INSTALLDIR)\\AB\\CD-01\\",
          "UninstallExeDir=($INSTALLDIR)",
          "Version=1",
          "LastViewText=readme.txt",
          "[LICENSEAGREE]",
          "Text=license.txt",
          "[preextractlist]",
          "item0=$preextractdir$\\dropfig.ex_",
          "item1=$preextractdir$\\license.txt",
          "item2=$preextractdir$\\readme.txt"};
}

/// Replaces the line that starts with `prefix` by `replacement` (which may
/// hold several lines joined with CR LF, or be empty to drop the line).
inline void EditLine(std::vector<std::string>& lines, const std::string& prefix,
                     const std::string& replacement) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (!it->starts_with(prefix)) continue;
    if (replacement.empty())
      lines.erase(it);
    else
      *it = replacement;
    return;
  }
  ADD_FAILURE() << "no line starts with " << prefix;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// The sources of a good character package in a scratch folder.
class Sources {
 public:
  Sources() {
    dir.Write("stub.exe", "MZ-installer-stub");
    dir.Write("files/AB/CD-01/AB-CD-01.orv", "[character]\r\n");
    dir.Write("files/AB/CD-01/surface0.txt", std::string(3000, 's'));
    dir.Write(std::string("files/AB/CD-01/") + kFaceUtf8, "face");
    std::filesystem::create_directories(dir.Native("files/AB/CD-01/empty"));
    dir.Write("pre/dropfig.ex_", "MZ-uninstaller");
    dir.Write("pre/license.txt", "licence");
    dir.Write("pre/readme.txt", "readme");
    SetSetup(GoodSetupLines());
  }

  void SetSetup(const std::vector<std::string>& lines) { SetSetupBytes(JoinLines(lines)); }
  void SetSetupBytes(const std::string& bytes) { dir.Write("setup.ini", bytes); }

  std::vector<std::string> PrePaths() const {
    return {dir.Path("pre/dropfig.ex_"), dir.Path("pre/license.txt"),
            dir.Path("pre/readme.txt")};
  }

  BuildRequest Request() const {
    BuildRequest r;
    r.stub = dir.Path("stub.exe");
    r.files = dir.Path("files");
    r.setup = dir.Path("setup.ini");
    r.pre = PrePaths();
    r.output = dir.Path("out.exe");
    return r;
  }

  /// Builds the package and returns its bytes ("" when refused).
  std::string Build(Findings* findings = nullptr) const {
    Findings local;
    if (!BuildPackage(Request(), findings ? *findings : local)) return "";
    return dir.Read("out.exe");
  }

  /// Sets a file's last-write time to a local calendar time. rel is UTF-8.
  void SetLocalTime(const std::string& rel, platform::SystemTime local) const {
    std::optional<platform::FileTime> utc = platform::Current().system->LocalToUtc(local);
    ASSERT_TRUE(utc);
    std::optional<std::string> core_rel = Utf8ToSjis(rel);
    ASSERT_TRUE(core_rel);
    std::unique_ptr<platform::File> file =
        platform::Current().fs->Open(dir.Path(*core_rel), platform::OpenMode::kReadWriteAlways);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->SetTimes(nullptr, nullptr, &*utc));
  }

  /// Gives every file the same last-write time.
  void SetAllTimes(platform::SystemTime local) const {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Native()))
      if (e.is_regular_file())
        SetLocalTime(std::filesystem::relative(e.path(), dir.Native()).string(), local);
  }

  testing_support::ScratchDir dir;
};

/// The result of one orvpack command.
struct Outcome {
  int code;
  std::string out, err;
};

inline Outcome RunCommand(const std::vector<std::string>& args) {
  Outcome r;
  r.code = RunOrvpack(args, r.out, r.err);
  return r;
}

/// Every entry of a package as the installer's library reads it.
inline std::vector<PackageEntry> EntriesOf(const std::string& core_path) {
  PackageView view;
  Findings findings;
  EXPECT_TRUE(ReadPackage(core_path, view, findings));
  return view.entries;
}

inline std::vector<std::string> NamesOf(const std::vector<PackageEntry>& entries) {
  std::vector<std::string> names;
  for (const PackageEntry& e : entries) names.push_back(e.name);
  return names;
}

}  // namespace orvpack::fixtures
