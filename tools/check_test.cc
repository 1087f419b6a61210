/*
 * Runs the check command on the fixture sources and on a built package, and matches its report
 * line by line. Each Case in kCases applies one Edit to a fresh copy of the good sources: most
 * change setup-file lines through Lines, others add or remove files. It then requires a report
 * line that starts with the given severity and subject and holds the given phrase. The exit code
 * must be the error code exactly when that line is an error. The last test checks that a plug-in's
 * setup file needs none of the character keys.
 */
#include "tools/check.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/test_support.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;
using Edit = std::function<void(Sources&)>;

/// An edit of the good setup file, line by line.
Edit Lines(std::vector<std::pair<std::string, std::string>> edits) {
  // Captures the edits by value, so the returned function outlives the vector passed in. Each call
  // starts again from GoodSetupLines, so edits never pile up, and they are applied by key prefix
  // in the order given.
  return [edits](Sources& s) {
    std::vector<std::string> lines = GoodSetupLines();
    for (const auto& [prefix, replacement] : edits) EditLine(lines, prefix, replacement);
    s.SetSetup(lines);
  };
}

// Zero or a negative count gives an empty string. For example, Repeat(",FOLDERSELECT", 10) adds
// ten names; with LICENSEAGREE first and LATE last, that makes the twelve names of the
// twelve-dialogs case.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

// Checks the sources the way a build would use them: the setup file, the character folder and the
// three pre-extraction files, all given as native paths.
Outcome CheckSourcesCommand(const Sources& s) {
  std::vector<std::string> args = {"check", "--setup", s.dir.Native("setup.ini").string(),
                                   "--files", s.dir.Native("files").string()};
  for (const char* pre : {"dropfig.ex_", "license.txt", "readme.txt"}) {
    args.push_back("--pre");
    args.push_back(s.dir.Native(std::string("pre/") + pre).string());
  }
  return RunCommand(args);
}

TEST(Check, AGoodCharacterHasNothingToReport) {
  Sources sources;
  Outcome from_sources = CheckSourcesCommand(sources);
  EXPECT_EQ(from_sources.code, kExitOk);
  EXPECT_EQ(from_sources.out, "0 errors, 0 warnings\n");
  EXPECT_EQ(from_sources.err, "");

  ASSERT_FALSE(sources.Build().empty());
  // The check of the built package reports its signature state before the counts; an unsigned
  // package counts as neither an error nor a warning.
  Outcome from_package = RunCommand({"check", sources.dir.Native("out.exe").string()});
  EXPECT_EQ(from_package.code, kExitOk);
  EXPECT_EQ(from_package.out, "signature: none (the package is not signed)\n0 errors, 0 warnings\n");
}

// line_start must begin a report line, and text may sit anywhere in that same line, so one finding
// can be picked out among others in the same run.
struct Case {
  const char* title;
  Edit edit;
  const char* line_start;  // severity and subject
  const char* text;        // a part of the message
};

// Some replacements carry "\r\n" with further keys after it, so one edit adds lines after the
// edited one, as in the gap, leading-zero and [INSTALLEDFILE] cases.
const Case kCases[] = {
    {"a dialog name with a blank", Lines({{"Dialogs=", "Dialogs=LICENSEAGREE, FOLDERSELECT"}}),
     "warning: [options] Dialogs: ", "\" FOLDERSELECT\" matches no dialog and is skipped (it has a blank"},
    {"a dialog name in lower case", Lines({{"Dialogs=", "Dialogs=LICENSEAGREE,folderselect"}}),
     "warning: [options] Dialogs: ", "(names are upper case: FOLDERSELECT)"},
    {"an unknown dialog", Lines({{"Dialogs=", "Dialogs=SPLASH,LICENSEAGREE,FOLDERSELECT"}}),
     "warning: [options] Dialogs: ", "\"SPLASH\" matches no dialog"},
    {"an empty dialog name", Lines({{"Dialogs=", "Dialogs=LICENSEAGREE,,FOLDERSELECT"}}),
     "warning: [options] Dialogs: ", "name 2 is empty"},
    {"twelve dialogs",
     Lines({{"Dialogs=", "Dialogs=LICENSEAGREE" + Repeat(",FOLDERSELECT", 10) + ",LATE"}}),
     "warning: [options] Dialogs: ", "only the first 11 names are looked at; \"LATE\""},
    {"a licence that is never shown", Lines({{"Dialogs=", "Dialogs=FOLDERSELECT"}}),
     "warning: [LICENSEAGREE] Text: ", "Dialogs does not name LICENSEAGREE"},
    {"a licence dialog without a text", Lines({{"Text=", ""}}),
     "error: [LICENSEAGREE] Text: ", "is missing"},
    {"a licence not pre-extracted", Lines({{"Text=", "Text=docs\\terms.txt"}}),
     "error: [LICENSEAGREE] Text: ", "\"terms.txt\" is not on [preextractlist]"},
    {"a last view text not pre-extracted", Lines({{"LastViewText=", "LastViewText=notes.txt"}}),
     "error: [options] LastViewText: ", "\"notes.txt\" is not on [preextractlist]"},
    {"a last view text naming a folder", Lines({{"LastViewText=", "LastViewText=docs\\"}}),
     "warning: [options] LastViewText: ", "names no file"},
    {"an uninstall record folder without its backslash",
     Lines({{"UninstallInfoDir=", "UninstallInfoDir=($INSTALLDIR)\\AB\\CD-01"}}),
     "error: [options] UninstallInfoDir: ", "does not end with a backslash"},
    {"an uninstall record folder of the wrong shape",
     Lines({{"UninstallInfoDir=", "UninstallInfoDir=($INSTALLDIR)\\AB\\"}}),
     "error: [options] UninstallInfoDir: ", "should be \"($INSTALLDIR)\\AB\\CD-01\\\""},
    {"an uninstall record folder missing", Lines({{"UninstallInfoDir=", ""}}),
     "error: [options] UninstallInfoDir: ", "is missing"},
    {"an uninstaller outside the install folder",
     Lines({{"UninstallExeDir=", "UninstallExeDir=($INSTALLDIR)\\bin"}}),
     "error: [options] UninstallExeDir: ", "should be ($INSTALLDIR)"},
    {"a macro in lower case", Lines({{"UninstallExeDir=", "UninstallExeDir=($installdir)"}}),
     "error: [options] UninstallExeDir: ", "\"($installdir)\" is not replaced"},
    {"a macro in mixed case", Lines({{"DefaultInstallDir=", "DefaultInstallDir=($OrvelaDir)"}}),
     "error: [options] DefaultInstallDir: ", "write ($ORVELADIR)"},
    {"an unknown macro", Lines({{"DefaultInstallDir=", "DefaultInstallDir=($HOSTDIR)\\x"}}),
     "warning: [options] DefaultInstallDir: ", "\"($HOSTDIR)\" is not a macro"},
    {"no install folder at all",
     Lines({{"DefaultInstallDir=", ""}, {"Dialogs=", "Dialogs=LICENSEAGREE"}}),
     "error: [options] DefaultInstallDir: ", "the install folder is empty"},
    {"a gap in the list",
     Lines({{"item2=", "item2=$preextractdir$\\readme.txt\r\nitem4=$preextractdir$\\x"}}),
     "warning: [preextractlist] item4: ", "is never read"},
    {"an item with a leading zero",
     Lines({{"item2=", "item2=$preextractdir$\\readme.txt\r\nitem03=$preextractdir$\\x"}}),
     "warning: [preextractlist] item03: ", "is never read"},
    {"no uninstaller", Lines({{"item0=", "item0=$preextractdir$\\readme.txt"}, {"item2=", ""}}),
     "error: [preextractlist]: ", "no item names dropfig.ex_"},
    {"layout version 0", Lines({{"Version=", "Version=0"}}),
     "error: [options] Version: ", "is \"0\""},
    {"layout version missing", Lines({{"Version=", ""}}),
     "error: [options] Version: ", "is missing"},
    {"no vendor code", Lines({{"Vendor=", "Vendor="}}),
     "error: [options] Vendor: ", "is missing"},
    {"an install mode that is not a number", Lines({{"InstallMode=", "InstallMode=abc"}}),
     "warning: [options] InstallMode: ", "reads it as 0, a character"},
    {"no display name", Lines({{"AppName=", ""}}),
     "warning: [options] AppName: ", "is missing"},
    {"a setup file in UTF-8",
     [](Sources& s) {
       // A display name written as multibyte UTF-8 text is enough for the whole setup file to be
       // reported as UTF-8.
       std::vector<std::string> lines = GoodSetupLines();
       EditLine(lines, "AppName=", "AppName=\xe3\x82\xb5\xe3\x83\xb3\xe3\x83\x97\xe3\x83\xab");
       s.SetSetup(lines);
     },
     "error: setup file: ", "looks like UTF-8"},
    {"a setup file with a byte-order mark",
     [](Sources& s) { s.SetSetupBytes("\xEF\xBB\xBF" + JoinLines(GoodSetupLines())); },
     "error: setup file: ", "byte-order mark"},
    {"no character definition file",
     [](Sources& s) { std::filesystem::remove(s.dir.Native("files/AB/CD-01/AB-CD-01.orv")); },
     "error: entry \"AB/CD-01/AB-CD-01.orv\": ", "is missing from the character's files"},
    {"an unsafe name", [](Sources& s) { s.dir.Write("files/AB/...", "x"); },
     "error: entry \"AB/...\": ", "the installer refuses this name"},
    {"a copy an interrupted install set aside",
     [](Sources& s) { s.dir.Write("files/AB/CD-01/a.txt.$orvela-old$", "x"); },
     "error: entry \"AB/CD-01/a.txt.$orvela-old$\": ", "not a character's file"},
    {"a name Windows cannot hold", [](Sources& s) { s.dir.Write("files/AB/a*b", "x"); },
     "error: entry \"AB/a*b\": ", "cannot hold"},
    {"a name ending with a dot", [](Sources& s) { s.dir.Write("files/AB/readme.", "x"); },
     "error: entry \"AB/readme.\": ", "loses it on Windows and names another file"},
    {"a name ending with a blank", [](Sources& s) { s.dir.Write("files/AB/readme.txt ", "x"); },
     "error: entry \"AB/readme.txt \": ", "loses it on Windows and names another file"},
    {"a device name", [](Sources& s) { s.dir.Write("files/AB/CD-01/NUL", "x"); },
     "error: entry \"AB/CD-01/NUL\": ", "names a device on Windows"},
    {"a device name with an extension", [](Sources& s) { s.dir.Write("files/AB/aux.tar.gz", "x"); },
     "error: entry \"AB/aux.tar.gz\": ", "names a device on Windows"},
    {"two names that differ only in case",
     [](Sources& s) {
       // On a case-sensitive native file system both files exist side by side. Which of the two
       // gets reported is not pinned down, so only the shared folder prefix is matched.
       s.dir.Write("files/AB/CD-01/Voice.wav", "1");
       s.dir.Write("files/AB/CD-01/voice.WAV", "2");
     },
     "error: entry \"AB/CD-01/", "when letter case is ignored"},
    {"a setup file carrying the list of installed files",
     Lines({{"item2=", "item2=$preextractdir$\\readme.txt\r\n[INSTALLEDFILE]\r\n"
                       "item5=OrvelaDesk.exe"}}),
     "error: [INSTALLEDFILE]: ", "which the installer writes itself"},
    {"the uninstaller two folders up",
     Lines({{"UninstallExeDir=", "UninstallExeDir=($INSTALLDIR)\\..\\.."}}),
     "error: [options] UninstallExeDir: ", "leads outside the install folder"},
    {"the record up with forward slashes",
     Lines({{"UninstallInfoDir=", "UninstallInfoDir=($INSTALLDIR)/../AB/CD-01/"}}),
     "error: [options] UninstallInfoDir: ", "leads outside the install folder"},
    {"the record in a sibling folder",
     Lines({{"UninstallInfoDir=", "UninstallInfoDir=($INSTALLDIR)X\\AB\\CD-01\\"}}),
     "error: [options] UninstallInfoDir: ", "leads outside the install folder"},
    {"the record one folder below the uninstaller",
     Lines({{"UninstallInfoDir=", "UninstallInfoDir=($INSTALLDIR)\\AB\\"}}),
     "error: [options] UninstallInfoDir: ", "exactly two folders below"},
    {"a listed item without its file",
     Lines({{"item2=", "item2=$preextractdir$\\readme.txt\r\nitem3=$preextractdir$\\gone.txt"}}),
     "error: [preextractlist] item3: ", "\"$preextractdir$\\gone.txt\" is not in the package; the "
                                        "installer stops at start-up"},
};

// Every case gets fresh sources, so no edit leaks into the next case.
TEST(Check, ReportsEachFaultWithItsSeverityAndSubject) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    Sources sources;
    c.edit(sources);
    Outcome run = CheckSourcesCommand(sources);
    bool found = false;
    // Splits the report at each '\n' and tests every line, so the expected finding may appear
    // anywhere among the others.
    for (size_t at = 0; at < run.out.size();) {
      size_t end = run.out.find('\n', at);
      std::string line = run.out.substr(at, end - at);
      found |= line.starts_with(c.line_start) && line.find(c.text) != std::string::npos;
      at = end + 1;
    }
    EXPECT_TRUE(found) << run.out;
    // The severity of the expected line sets the expected exit code. An error case must fail the
    // run, and a warning case must pass, so it may raise no error besides its warning.
    bool is_error = std::string_view(c.line_start).starts_with("error");
    EXPECT_EQ(run.code, is_error ? kExitError : kExitOk) << run.out;
  }
}

// A plug-in's setup file installs below ($ORVELADIR) with InstallMode=1 and an empty
// pre-extraction list. It lacks Version, Vendor, the uninstall keys and Dialogs, and no --pre
// files are passed, yet the check must report nothing.
TEST(Check, APlugInNeedsNoneOfTheCharacterKeys) {
  Sources sources;
  sources.SetSetup({"[options]", "DefaultInstallDir=($ORVELADIR)\\plugins", "InstallMode=1",
                    "AppName=tool", "[preextractlist]"});
  // The character definition file is an error when missing in the character cases, but a plug-in
  // does not need one.
  std::filesystem::remove(sources.dir.Native("files/AB/CD-01/AB-CD-01.orv"));
  Outcome run = RunCommand({"check", "--setup", sources.dir.Native("setup.ini").string(), "--files",
                        sources.dir.Native("files").string()});
  EXPECT_EQ(run.code, kExitOk) << run.out;
  EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
}

}  // namespace
}  // namespace orvpack
