// list and check on packages whose layout goes wrong in ways `build` never
// produces, made entry by entry with the ZIP writer.
#include <gtest/gtest.h>

#include "tools/check.h"
#include "tools/inspect.h"
#include "tools/test_support.h"
#include "tools/zipwriter.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;

// Names as stored in the packages below; Package gives data only to the entry named kSetup.
constexpr char kSetup[] = "$preextractdir$/_$$$setting$$$_.ini";
constexpr char kDropfig[] = "$preextractdir$/dropfig.ex_";
constexpr char kLicence[] = "$preextractdir$/license.txt";
constexpr char kReadme[] = "$preextractdir$/readme.txt";

/// A package of the named entries; the setup entry holds `setup`.
class Package {
 public:
  // Writes MZ and then a ZIP of the entries in the given order, so each case sets exactly what the
  // extraction run counts. Entries other than the setup file stay empty.
  explicit Package(std::vector<std::string> names,
                   const std::vector<std::string>& setup = GoodSetupLines()) {
    std::string bytes = "MZ";
    std::vector<ZipEntry> entries;
    for (std::string& name : names) {
      entries.emplace_back();
      entries.back().name = std::move(name);
      if (entries.back().name == kSetup) entries.back().data = JoinLines(setup);
    }
    AppendZip(bytes, entries);
    dir_.Write("p.exe", bytes);
  }
  /// A package of ready-made entries.
  explicit Package(const std::vector<ZipEntry>& entries) {
    std::string bytes = "MZ";
    AppendZip(bytes, entries);
    dir_.Write("p.exe", bytes);
  }
  // Native is the path handed to the command line; Core is the program's own path form for the
  // same file.
  std::string Native() const { return dir_.Native("p.exe").string(); }
  std::string Core() const { return dir_.Path("p.exe"); }

 private:
  testing_support::ScratchDir dir_;
};

// A four-entry character tree that the cases put ahead of the pre-extraction tail.
std::vector<std::string> Character() {
  return {"AB/", "AB/CD-01/", "AB/CD-01/AB-CD-01.orv", "AB/CD-01/surface0.txt"};
}

// Returns a with b appended; a is taken by value, so the caller's vector is left as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// True when some line of out starts with start and contains part anywhere in it.
bool HasLine(const std::string& out, const std::string& start, const std::string& part) {
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    if (line.starts_with(start) && line.find(part) != std::string::npos) return true;
    at = end + 1;
  }
  return false;
}

// Each case lays out a package by name and expects one line of check output that begins with
// line_start and contains text.
TEST(Layout, CheckFindsEntriesTheExtractionRunMiscounts) {
  // With the good setup the tail holds 4 entries (the setup file and 3 items), so 8 entries leave
  // 4 for the run. Putting dropfig fourth makes the run install it and pushes surface0 into the
  // unclaimed tail, which is why one layout gives two findings.
  struct Case {
    const char* title;
    std::vector<std::string> names;
    std::vector<std::string> setup;
    const char* line_start;
    const char* text;
  } cases[] = {
      {"a pre-extraction entry among the character's files",
       {"AB/", "AB/CD-01/", "AB/CD-01/AB-CD-01.orv", kDropfig, "AB/CD-01/surface0.txt", kSetup,
        kLicence, kReadme},
       GoodSetupLines(),
       "error: [preextractlist] item0: ",
       "is entry 4 of 8, not among the last 4; the extraction run installs it"},
      {"... and the character file that slips into the tail",
       {"AB/", "AB/CD-01/", "AB/CD-01/AB-CD-01.orv", kDropfig, "AB/CD-01/surface0.txt", kSetup,
        kLicence, kReadme},
       GoodSetupLines(),
       "error: entry \"AB/CD-01/surface0.txt\": ",
       "is never installed"},
      {"an unlisted entry at the end",
       Concat(Character(), {kSetup, kDropfig, kLicence, kReadme, "$preextractdir$/extra.txt"}),
       GoodSetupLines(),
       "error: entry \"$preextractdir$/extra.txt\": ",
       "neither the setup file nor a [preextractlist] item"},
      {"the same item listed twice",
       Concat(Character(), {kSetup, kDropfig, kLicence, kReadme}),
       Concat(GoodSetupLines(), {"item3=$preextractdir$\\dropfig.ex_"}),
       "error: entry \"AB/CD-01/surface0.txt\": ",
       "is never installed"},
      {"no setup file",
       Concat(Character(), {kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: setup file: ",
       "the package has no $preextractdir$/_$$$setting$$$_.ini"},
      {"nothing but pre-extraction entries",
       {kSetup, kDropfig, kLicence, kReadme},
       GoodSetupLines(),
       "error: package: ",
       "nothing is left to install"},
      {"a name given twice",
       Concat(Character(), {"ab/cd-01/SURFACE0.TXT", kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: entry \"ab/cd-01/SURFACE0.TXT\": ",
       "names the same file or folder as entry \"AB/CD-01/surface0.txt\" when letter case is "
       "ignored"},
      {"a file and a folder of one name",
       Concat(Character(), {"AB/CD-01/SURFACE0.TXT/x", kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: entry \"AB/CD-01/SURFACE0.TXT/x\": ",
       "names the same file or folder as entry \"AB/CD-01/surface0.txt\""},
      {"an installed character zipped as it is",
       Concat(Character(), {"AB/CD-01/uinstall.ini", kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: entry \"AB/CD-01/uinstall.ini\": ",
       "is where the installer writes the character's uninstall record"},
      {"the record in another case",
       Concat(Character(), {"ab/CD-01/UInstall.INI", kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: entry \"ab/CD-01/UInstall.INI\": ",
       "is where the installer writes the character's uninstall record"},
      {"a device name",
       Concat(Character(), {"AB/CD-01/Com1.txt", kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "error: entry \"AB/CD-01/Com1.txt\": ",
       "names a device on Windows"},
      {"an unlisted pre-extraction folder entry among the files",
       Concat(Concat(Character(), {"$preextractdir$/notes.txt"}),
              {kSetup, kDropfig, kLicence, kReadme}),
       GoodSetupLines(),
       "warning: entry \"$preextractdir$/notes.txt\": ",
       "installed into the install folder"},
  };
  // An error case must make check fail. A warning case must still exit OK, so its package may hold
  // no error at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Package package(c.names, c.setup);
    Outcome run = RunCommand({"check", package.Native()});
    EXPECT_TRUE(HasLine(run.out, c.line_start, c.text)) << run.out;
    EXPECT_EQ(run.code, std::string_view(c.line_start).starts_with("error") ? kExitError : kExitOk);
  }
}

TEST(Layout, CheckFindsEntriesTheReaderRefuses) {
  std::vector<ZipEntry> entries;
  // A layout otherwise like the good cases, with the setup entry filled.
  for (const std::string& name : Concat(Character(), {kSetup, kDropfig, kLicence, kReadme})) {
    entries.emplace_back();
    entries.back().name = name;
    if (name == kSetup) entries.back().data = JoinLines(GoodSetupLines());
  }
  // Entry 3, surface0.txt, gets the encryption flag bit. Entry 2, the .orv file, gets method 12,
  // which is neither stored nor deflated. Each draws its own error.
  entries[3].flags = 1;
  entries[2].method = 12;
  Package package(entries);
  Outcome run = RunCommand({"check", package.Native()});
  EXPECT_EQ(run.code, kExitError);
  EXPECT_TRUE(HasLine(run.out, "error: entry \"AB/CD-01/surface0.txt\": ", "is encrypted")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "error: entry \"AB/CD-01/AB-CD-01.orv\": ", "compression method 12"));
}

TEST(Layout, CheckSaysWhichNamesAreStoredAsUtf8) {
  // テスト.txt and café.txt, both flagged as UTF-8 (bit 11).
  const std::string test_utf8 = "AB/CD-01/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt";
  const std::string cafe_utf8 = "AB/CD-01/caf\xc3\xa9.txt";
  auto package_with = [&](const std::vector<std::string>& flagged) {
    std::vector<ZipEntry> entries;
    for (const std::string& name :
         Concat(Concat(Character(), flagged), {kSetup, kDropfig, kLicence, kReadme})) {
      entries.emplace_back();
      entries.back().name = name;
      if (name == kSetup) entries.back().data = JoinLines(GoodSetupLines());
      // Only the two non-ASCII names get the flag; the warning text shows that the others are read
      // as Shift-JIS.
      if (name == test_utf8 || name == cafe_utf8) entries.back().flags = 0x800;
    }
    return entries;
  };
  const std::string converts_warning =
      "the name is stored as UTF-8 (flag bit 11); the installer converts it to Shift-JIS";

  // One convertible name alone gives only a warning: check exits OK, and list shows the name as
  // stored, with the install role.
  Package good(package_with({test_utf8}));
  Outcome check = RunCommand({"check", good.Native()});
  EXPECT_EQ(check.code, kExitOk) << check.out;
  EXPECT_TRUE(HasLine(check.out, "warning: entry \"" + test_utf8 + "\": ", converts_warning))
      << check.out;
  Outcome list = RunCommand({"list", good.Native()});
  EXPECT_TRUE(HasLine(list.out, "install ", "  " + test_utf8)) << list.out;

  // Adding the name that has no Shift-JIS form turns the check into an error, and the finding
  // prints its unconvertible character as ?.
  Package bad(package_with({test_utf8, cafe_utf8}));
  check = RunCommand({"check", bad.Native()});
  EXPECT_EQ(check.code, kExitError);
  EXPECT_TRUE(HasLine(check.out, "error: entry \"AB/CD-01/caf?.txt\": ",
                      "has no Shift-JIS form; the installer refuses the whole package"))
      << check.out;
}

TEST(Layout, CheckReportsAFileThatIsNoPackage) {
  testing_support::ScratchDir dir;
  // Bytes with no ZIP structure at all, so reading fails before any setup check.
  dir.Write("plain.exe", std::string(5000, 'M'));
  Outcome run = RunCommand({"check", dir.Native("plain.exe").string()});
  EXPECT_EQ(run.code, kExitError);
  EXPECT_TRUE(HasLine(run.out, "error: ", "cannot be opened as a package")) << run.out;
}

TEST(Layout, APackageTheInstallerCannotStartFailsEveryCommand) {
  // No setup file: the installer stops at start-up, so extract installs
  // nothing and every command that reads the package says so in its exit code.
  Package package(Concat(Character(), {kDropfig, kLicence, kReadme}));
  testing_support::ScratchDir target;
  const std::vector<std::vector<std::string>> commands = {
      {"list", package.Native()},
      {"check", package.Native()},
      {"extract", package.Native(), target.Native("install").string()},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    // The finding may go to standard output or standard error, so both are searched.
    Outcome run = RunCommand(command);
    EXPECT_EQ(run.code, kExitError);
    EXPECT_TRUE(HasLine(run.out + run.err, "error: setup file: ", "the installer cannot start"))
        << run.out << run.err;
  }
  // extract must fail before it creates the install folder.
  EXPECT_FALSE(std::filesystem::exists(target.Native("install")));
}

TEST(Layout, ListMarksWhatEachEntryIsFor) {
  // The licence sits among the character's files: the run installs it and
  // start-up also finds it by name; the file it displaced is never used.
  Package package({"AB/", "AB/CD-01/", kLicence, "AB/CD-01/AB-CD-01.orv",
                   std::string("AB/CD-01/") + kFaceSjis, kSetup, kDropfig, kReadme});
  Outcome run = RunCommand({"list", package.Native()});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  std::vector<std::string> lines;
  for (size_t at = 0; at < run.out.size();) {
    size_t end = run.out.find('\n', at);
    lines.push_back(run.out.substr(at, end - at));
    at = end + 1;
  }
  // A summary plus one line per entry. With 3 items the run installs entries 0-3, the licence
  // among them. The face file at index 4 is in the tail but named by nothing, hence its role of -.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "8 entries: 4 installed by the extraction run, 4 pre-extracted at start-up");
  // The role is the text before the first blank and the name is the text after the last double
  // blank, which skips the size, date and time.
  auto role_and_name = [&](size_t i) {
    std::string line = lines[i];
    return line.substr(0, line.find(' ')) + " " + line.substr(line.rfind("  ") + 2);
  };
  EXPECT_EQ(role_and_name(1), "install AB/");
  EXPECT_EQ(role_and_name(3), "install+pre $preextractdir$/license.txt");
  EXPECT_EQ(role_and_name(5), "- AB/CD-01/" + std::string(kFaceUtf8));  // shown in UTF-8
  EXPECT_EQ(role_and_name(6), "pre $preextractdir$/_$$$setting$$$_.ini");
  EXPECT_EQ(role_and_name(8), "pre $preextractdir$/readme.txt");
  EXPECT_NE(lines[1].find("2000-01-01 00:00:00"), std::string::npos);
}

TEST(Layout, ListOfABuiltPackage) {
  Sources sources;
  // 58 seconds is even, so the two-second DOS time keeps it exactly and the listing must show
  // 01:00:58.
  sources.SetLocalTime("files/AB/CD-01/surface0.txt", {2004, 3, 2, 1, 0, 58, 0});
  ASSERT_FALSE(sources.Build().empty());
  Outcome run = RunCommand({"list", sources.dir.Native("out.exe").string()});
  ASSERT_EQ(run.code, kExitOk);
  // 10 entries, less the setup file and 3 items, leave 6 for the run.
  EXPECT_TRUE(run.out.starts_with(
      "10 entries: 6 installed by the extraction run, 4 pre-extracted at start-up\n"));
  // The role is padded to 12 columns and the size right-aligned in 10, so install is followed by
  // blanks and 3000 ends just before the date.
  EXPECT_TRUE(HasLine(run.out, "install  ", "3000  2004-03-02 01:00:58  AB/CD-01/surface0.txt"))
      << run.out;
}

}  // namespace
}  // namespace orvpack
