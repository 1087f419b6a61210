/*
 * Runs whole orvpack command lines through RunCommand and checks exit codes and printed text. It
 * covers usage errors, a build that warns and one that is refused, and the generate command's
 * determinism and change seed, using check and extract to look at generated packages.
 */
#include "tools/cli.h"

#include <gtest/gtest.h>

#include "tools/test_support.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;

TEST(CommandLine, WrongLinesAreUsageErrors) {
  // Each line breaks one rule: no command, an unknown command, a wrong count of plain arguments, a
  // half sources form of check, an unknown option, a missing or repeated single option, an option
  // without a value, a non-number, a zero --per-folder, a non-number change seed, --change-every
  // without --change-seed, and a zero --change-every.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"pack"},
      {"list"},
      {"list", "a", "b"},
      {"check"},
      {"check", "--setup", "s.ini"},
      {"check", "--frobnicate", "x"},
      {"extract", "p.exe"},
      {"build", "--stub", "s", "--files", "f", "--setup", "u"},   // no -o
      {"build", "--stub", "s", "--stub", "t", "--files", "f", "--setup", "u", "-o", "p"},
      {"build", "--stub"},
      {"generate", "--count", "ten", "--max-size", "10", "-o", "p"},
      {"generate", "--count", "10", "--max-size", "10", "--per-folder", "0", "-o", "p"},
      {"generate", "--count", "10", "--max-size", "10", "--change-seed", "x", "-o", "p"},
      {"generate", "--count", "10", "--max-size", "10", "--change-every", "5", "-o", "p"},
      {"generate", "--count", "10", "--max-size", "10", "--change-seed", "3", "--change-every",
       "0", "-o", "p"},
  };
  for (const auto& line : lines) {
    Outcome run = RunCommand(line);
    EXPECT_EQ(run.code, kExitUsage) << testing::PrintToString(line);
    // Every usage error also puts the usage text in err.
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

TEST(CommandLine, BuildReportsWarningsAndWritesThePackage) {
  Sources sources;
  std::vector<std::string> lines = GoodSetupLines();
  EditLine(lines, "item2=", "");  // readme.txt is given but no longer listed
  EditLine(lines, "LastViewText=", "");
  sources.SetSetup(lines);
  // Three --pre files are passed although the edited setup no longer lists readme.txt.
  Outcome run = RunCommand({"build", "--stub", sources.dir.Native("stub.exe").string(), "--files",
                        sources.dir.Native("files").string(), "--setup",
                        sources.dir.Native("setup.ini").string(), "--pre",
                        sources.dir.Native("pre/dropfig.ex_").string(), "--pre",
                        sources.dir.Native("pre/license.txt").string(), "--pre",
                        sources.dir.Native("pre/readme.txt").string(), "-o",
                        sources.dir.Native("pkg.exe").string()});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  // The warning reaches err while the exit code stays kExitOk, since only errors refuse a build.
  EXPECT_NE(run.err.find("warning: --pre "), std::string::npos) << run.err;
  EXPECT_EQ(EntriesOf(sources.dir.Path("pkg.exe")).size(), 9u);
}

TEST(CommandLine, BuildRefusalWritesNothing) {
  Sources sources;
  // A '?' in a file name must produce an error finding naming that entry.
  sources.dir.Write("files/bad?.txt", "x");
  Outcome run = RunCommand({"build", "--stub", sources.dir.Native("stub.exe").string(), "--files",
                        sources.dir.Native("files").string(), "--setup",
                        sources.dir.Native("setup.ini").string(), "-o",
                        sources.dir.Native("pkg.exe").string()});
  EXPECT_EQ(run.code, kExitError);
  EXPECT_NE(run.err.find("error: entry \"bad?.txt\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no package written"), std::string::npos);
  // A refused build leaves no partial output behind.
  EXPECT_FALSE(std::filesystem::exists(sources.dir.Native("pkg.exe")));
}

TEST(CommandLine, GenerateIsDeterministicAndMakesAGoodPackage) {
  testing_support::ScratchDir dir;
  // Every call builds the same 250-file package, so only the seed and the output name vary.
  auto generate = [&](const std::string& name, const std::string& seed) {
    return RunCommand({"generate", "--count", "250", "--max-size", "3000", "--seed", seed, "-o",
                       dir.Native(name).string()});
  };
  ASSERT_EQ(generate("a.zip", "7").code, kExitOk);
  ASSERT_EQ(generate("b.zip", "7").code, kExitOk);
  ASSERT_EQ(generate("c.zip", "8").code, kExitOk);
  // The same seed gives byte-identical packages; another seed gives different bytes.
  EXPECT_EQ(dir.Read("a.zip"), dir.Read("b.zip"));
  EXPECT_NE(dir.Read("a.zip"), dir.Read("c.zip"));

  std::vector<PackageEntry> entries = EntriesOf(dir.Path("a.zip"));
  // 250 files in folders of 100, three folders, BE/, BE/NC/, the .orv file
  // and the two pre-extraction entries.
  EXPECT_EQ(entries.size(), 250u + 3 + 3 + 2);
  // The first generated folder sits at index 3 and is followed by its first file; file numbers run
  // on across folders.
  EXPECT_EQ(entries[3].name, "BE/NC/d000/");
  EXPECT_EQ(entries[4].name, "BE/NC/d000/f00000.dat");

  Outcome check = RunCommand({"check", dir.Native("a.zip").string()});
  // Package check prints the signature line and then the count on out; an unsigned generated
  // package has no findings.
  EXPECT_EQ(check.out, "signature: none (the package is not signed)\n0 errors, 0 warnings\n");
}

TEST(CommandLine, GenerateWithAChangeSeedChangesEveryNthFileOnly) {
  testing_support::ScratchDir dir;
  // Each package is also extracted into name + ".d" so file contents can be compared; EXPECT is
  // used because ASSERT cannot appear in a lambda that returns a value.
  auto generate = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> line = {"generate", "--count", "250", "--max-size", "3000",
                                     "--seed",   "7",       "-o",    dir.Native(name).string()};
    line.insert(line.end(), extra.begin(), extra.end());
    Outcome run = RunCommand(line);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    run = RunCommand({"extract", dir.Native(name).string(), dir.Native(name + ".d").string()});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    return EntriesOf(dir.Path(name));
  };
  const std::vector<PackageEntry> base = generate("base.zip", {});
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> changed;  // the files that differ from base.zip
  };
  // Without --change-every the 100th and 200th of the 250 files change (f00099, f00199); with 120
  // the 120th and 240th (f00119 in d001, f00239 in d002); with 1000 no file is reached.
  const Case cases[] = {
      {{"--change-seed", "9"}, {"BE/NC/d000/f00099.dat", "BE/NC/d001/f00199.dat"}},
      {{"--change-seed", "9", "--change-every", "120"},
       {"BE/NC/d001/f00119.dat", "BE/NC/d002/f00239.dat"}},
      {{"--change-seed", "9", "--change-every", "1000"}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const std::string name = "changed" + std::to_string(n++) + ".zip";
    const std::vector<PackageEntry> changed = generate(name, c.options);
    // A change seed must leave names and their order alone and alter only content and times.
    ASSERT_EQ(changed.size(), base.size());
    std::vector<std::string> differing;
    for (size_t i = 0; i < base.size(); ++i) {
      ASSERT_EQ(changed[i].name, base[i].name);
      // Names ending in '/' are folders and names starting with '$' are pre-extraction entries,
      // which extract leaves in the package; for those same_bytes is true, so their times must
      // match too.
      const bool is_file = !base[i].name.ends_with("/") && !base[i].name.starts_with("$");
      const bool same_bytes = !is_file || dir.Read("base.zip.d/" + base[i].name) ==
                                              dir.Read(name + ".d/" + base[i].name);
      const bool same_time = changed[i].time == base[i].time;
      // A changed file must differ in both bytes and time, never in just one.
      EXPECT_EQ(same_bytes, same_time) << base[i].name;
      if (!same_bytes || !same_time) differing.push_back(base[i].name);
    }
    EXPECT_EQ(differing, c.changed);
  }
  // The same change seed makes the same package; another one, another.
  generate("again.zip", {"--change-seed", "9"});
  generate("other.zip", {"--change-seed", "10"});
  // A change seed is deterministic as well: the same one repeats the package, another one does
  // not.
  EXPECT_EQ(dir.Read("again.zip"), dir.Read("changed0.zip"));
  EXPECT_NE(dir.Read("other.zip"), dir.Read("changed0.zip"));
}

}  // namespace
}  // namespace orvpack
