// The main sequence end to end over the real file system: packages built
// with the ZIP writer, a fake front end, recorded message boxes.
#include "installer/sequence.h"

#include "czarchive/texts.h"
#include "installer/test_support.h"
#include "myutils/commcnst.h"

namespace installer::testing {
namespace {

using platform::kIdNo;
using platform::kIdYes;

/// A list of texts to compare with.
template <class... T>
std::vector<std::string> V(const T&... texts) {
  // Each argument becomes its own std::string, in order, so mixed literals, text constants and
  // built strings compare directly with Shown() as one vector.
  return {std::string(texts)...};
}

// The confirmation question text: the main window title leads it for a character, and
// Confirmation(false) drops the title for plug-in runs. Either way the quoted name and the confirm
// suffix follow.
std::string Confirmation(bool character = true) {
  return std::string(character ? texts::kMainWindowTitle : "") + "\"" + kName + "\"" +
         texts::kConfirmSuffix;
}

class SequenceTest : public InstallerTest {};

// A self-extracting character run from start to end. It pre-extracts a readme, answers the
// confirmation and the final message, and then checks the extracted files, the uninstaller copy,
// the uninstall record, the shortcut and the text file display.
TEST_F(SequenceTest, SelfExtractingCharacterInstallsRegistersAndEndsWithZero) {
  PackageContents contents;
  SetKey(contents.setup, "LastViewText", "readme.txt");
  contents.pre.push_back({"readme.txt", "read me"});
  contents.setup.push_back("item1=$preextractdir$\\readme.txt");
  UsePackage(contents);

  // Answers are used in the order the boxes appear: Yes for the confirmation question, then OK for
  // the final success message.
  ui.answers = {kIdYes, platform::kIdOk};
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(context.ExitCode, 0);

  EXPECT_EQ(Shown(), V(Confirmation(), texts::kInstallDone));
  // 0x1234 is the owner that boxes get once start-up has made the main window, as StartupTest
  // checks after InstallerStartup.
  EXPECT_EQ(ui.shown[0].owner, 0x1234u);
  const std::string host = "host/";
  EXPECT_EQ(scratch.Read(host + "AB/CD-01/a/b/c.dat"), "ccc");
  EXPECT_EQ(scratch.Read(host + "dropfig.exe"), "MZ-uninstaller");
  const std::string record = scratch.Read(host + "AB/CD-01/uinstall.ini");
  // The record lists the vendor folder, then the type folder, then the .orv file, then each
  // extracted file. Entries are numbered from item0, use backslash paths relative to the host
  // folder, and end in CR LF.
  EXPECT_NE(record.find("[INSTALLEDFILE]\r\nitem0=AB\\\r\nitem1=AB\\CD-01\\\r\n"
                        "item2=AB\\CD-01\\AB-CD-01.orv\r\nitem3=AB\\CD-01\\a\\b\\c.dat\r\n"),
            std::string::npos)
      << record;
  // Exactly one shortcut is made. It sits in the programs folder, points at the copied uninstaller
  // and works in the host folder.
  ASSERT_EQ(shell.shortcuts.size(), 1u);
  EXPECT_EQ(shell.shortcuts[0].LinkPath, scratch.Path("programs") + "\\" + texts::kShortcutFolder +
                                             "\\" + texts::kShortcutFile);
  EXPECT_EQ(shell.shortcuts[0].TargetPath, scratch.Path("host/dropfig.exe"));
  EXPECT_EQ(shell.shortcuts[0].WorkingDirectory, scratch.Path("host/"));
  EXPECT_EQ(shell.shortcuts[0].ShowCmd, 1);
  EXPECT_TRUE(front.Called("ShowTextFile " + WorkDir() + "readme.txt"));
  EXPECT_TRUE(front.Called("RunDialog FOLDERSELECT"));
  EXPECT_TRUE(front.Called("Pause 500"));
  // The readme stays in the working folder, which therefore stays.
  EXPECT_EQ(scratch.Read(WorkRel("readme.txt")), "read me");
  // The setup file is gone from the working folder after a character run. In plug-in mode it stays
  // (see PluginModeSkipsEveryCharacterStep).
  EXPECT_EQ(scratch.Read(WorkRel(texts::kSetupFileName)), "<missing>");
}

// The probe reads the context's ExitCode each time a box is shown. This shows that ExitCode only
// turns 0 after the final success message returns.
TEST_F(SequenceTest, ExitCodeIsOneWhileTheFinalMessageIsShown) {
  UsePackage(PackageContents());
  struct Probe : platform::testing::RecordingUserInterface {
    int ShowMessage(platform::WindowHandle owner, std::string_view text, std::string_view caption,
                    unsigned flags) override {
      codes.push_back(run->ExitCode);
      return RecordingUserInterface::ShowMessage(owner, text, caption, flags);
    }
    const TInstallerContext* run = nullptr;
    std::vector<int> codes;
  } probe;
  probe.run = &context;
  // The probe fills the third service slot while with_probe lives, so it receives the message
  // boxes of this run.
  platform::ScopedServices with_probe({nullptr, nullptr, &probe, nullptr, nullptr});
  EXPECT_EQ(InstallerMain(context, front), 0);
  // Two boxes are shown, the confirmation and the final message, and both see 1. Only the returned
  // code is 0.
  EXPECT_EQ(probe.codes, (std::vector<int>{1, 1}));
  // The working folder held only the setup file and the uninstaller: removed.
  EXPECT_FALSE(std::filesystem::exists(scratch.Native(WorkRel())));
}

// Two refusals end the run with exit code 1: No to the confirmation, or Cancel in the first dialog
// after Yes. In both, nothing is extracted to the host, no further box follows, and the main
// window is still destroyed.
TEST_F(SequenceTest, RefusalsEndWithoutFurtherMessages) {
  struct Case {
    const char* what;
    std::deque<int> answers;
    std::deque<int> dialogs;
  };
  for (const Case& c : {Case{"confirmation answered No", {kIdNo}, {}},
                        Case{"dialog cancelled", {kIdYes}, {platform::kIdCancel}}}) {
    SCOPED_TRACE(c.what);
    NextRun();
    ui.answers = c.answers;
    // dialog_results feeds the front end's RunDialog answers; here the first dialog is cancelled.
    front.dialog_results = c.dialogs;
    UsePackage(PackageContents());
    EXPECT_EQ(InstallerMain(context, front), 1);
    EXPECT_EQ(Shown(), V(Confirmation()));
    EXPECT_FALSE(std::filesystem::exists(scratch.Native("host/AB")));
    EXPECT_TRUE(front.Called("DestroyMainWindow"));
  }
}

// The .orv file and uninstall.ini below bin/, the installer's own folder, count as already
// installed. The question is asked before anything else.
TEST_F(SequenceTest, AlreadyInstalledQuestion) {
  scratch.Write("bin/AB/CD-01/AB-CD-01.orv", "x");
  scratch.Write("bin/AB/CD-01/uinstall.ini", "x");
  const std::string question = std::string(kName) + texts::kAlreadyInstalledSuffix;

  // No: the run ends.
  UsePackage(PackageContents());
  ui.answers = {kIdNo};
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown(), V(question));
  // The low four bits of the flags select the button set; this question is a Yes/No box.
  EXPECT_EQ(ui.shown[0].flags & 0xF, platform::kMbYesNo);

  // Yes: no confirmation question follows; the install goes on.
  NextRun();
  UsePackage(PackageContents());
  ui.answers = {kIdYes};
  EXPECT_EQ(InstallerMain(context, front), 0);
  // A Yes to the already-installed question replaces the confirmation question, so only it and the
  // success message appear.
  EXPECT_EQ(Shown(), V(question, texts::kInstallDone));
}

// InstallMode 2 makes a plug-in run. It asks no already-installed question, shows the confirmation
// without the title, and writes no record, uninstaller or shortcut.
TEST_F(SequenceTest, PluginModeSkipsEveryCharacterStep) {
  // Even with the character's files below the installer's folder.
  scratch.Write("bin/AB/CD-01/AB-CD-01.orv", "x");
  scratch.Write("bin/AB/CD-01/uinstall.ini", "x");
  PackageContents contents;
  SetKey(contents.setup, "InstallMode", "2");
  UsePackage(contents);
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(Shown(), V(Confirmation(false), texts::kInstallDone));
  EXPECT_EQ(scratch.Read("host/AB/CD-01/uinstall.ini"), "<missing>");
  EXPECT_EQ(scratch.Read("host/dropfig.exe"), "<missing>");
  EXPECT_TRUE(shell.shortcuts.empty());
  // The setup file stays in the working folder.
  EXPECT_NE(scratch.Read(WorkRel(texts::kSetupFileName)).find("[INSTALLEDFILE]"),
            std::string::npos);
}

// In archive mode the archive is named on the command line (dl/package.exe) and the install folder
// is the installer's own folder. A copy of the archive goes into OrvelaArchives below that folder.
TEST_F(SequenceTest, ArchiveModeCopiesTheArchiveAndNamesTheCharacter) {
  UsePackage(PackageContents(), /*archive_mode=*/true);
  scratch.Write("bin/OrvelaArchives/package.exe", "an older copy");
  EXPECT_EQ(InstallerMain(context, front), 0);
  // No confirmation question; the install folder is the installer's folder.
  EXPECT_EQ(Shown(), V("\"" + std::string(kName) + "\"" + texts::kOf +
                                   texts::kInstallDone));
  EXPECT_EQ(scratch.Read("bin/AB/CD-01/a/b/c.dat"), "ccc");
  EXPECT_EQ(scratch.Read("bin/OrvelaArchives/package.exe"), "an older copy");

  // A fresh archives folder receives the copy.
  NextRun();
  std::filesystem::remove_all(scratch.Native("bin/OrvelaArchives"));
  PackageContents plugin;
  // With InstallMode 1 the final message uses the plug-in wording, kPluginOf and kPluginDone,
  // instead of kOf and kInstallDone.
  SetKey(plugin.setup, "InstallMode", "1");
  UsePackage(plugin, true);
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(scratch.Read("bin/OrvelaArchives/package.exe"), scratch.Read("dl/package.exe"));
  EXPECT_EQ(Shown(), V("\"" + std::string(kName) + "\"" + texts::kPluginOf +
                                   texts::kPluginDone));
}

// The test holds the installers' named mutex first, through `held` until the test ends. The
// archive-mode run then finds it taken and stops with kTwoInstallers before extracting anything.
TEST_F(SequenceTest, ASecondArchiveModeInstallerIsRefused) {
  bool existed = true;
  std::unique_ptr<platform::NamedMutex> held =
      platform::Current().system->CreateNamedMutex(texts::kMutexName, &existed);
  ASSERT_TRUE(held);
  UsePackage(PackageContents(), true);
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown(), V(texts::kTwoInstallers));
  EXPECT_FALSE(std::filesystem::exists(scratch.Native("bin/AB")));
}

// Each bad package fails with exit code 1. The reader's or pre-extraction message comes first and
// kInstallFailed last, nothing is left under host/AB, and no main window is left open.
TEST_F(SequenceTest, FailingPackages) {
  struct Case {
    const char* what;
    std::function<void(PackageContents&)> edit;
    // Only a prefix is compared, because the reader may add details after its text.
    std::string first_message;  // begins with
    const char* left_behind;    // a file that must not exist
  };
  const std::vector<Case> cases = {
      {"no setup file", [](PackageContents& s) { s.include_setup = false; },
       czarchive::texts::kNotFound, "host/AB"},
      {"an escaping name",
       [](PackageContents& s) { s.files.push_back(Entry("AB/../../evil.txt", "evil")); },
       czarchive::texts::kUnsafeName, "host/AB"},
      {"a missing pre-extraction item",
       [](PackageContents& s) { s.setup.push_back("item1=$preextractdir$\\none.txt"); },
       czarchive::texts::kNotFound, "host/AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextRun();
    PackageContents contents;
    c.edit(contents);
    UsePackage(contents);
    EXPECT_EQ(InstallerMain(context, front), 1);
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown.front().text.starts_with(c.first_message)) << ui.shown.front().text;
    EXPECT_EQ(ui.shown.back().text, texts::kInstallFailed);
    EXPECT_FALSE(std::filesystem::exists(scratch.Native(c.left_behind)));
    // A missing setup file fails in start-up before any window is made. So the check requires only
    // that a created window was also destroyed.
    EXPECT_FALSE(front.Called("CreateMainWindow") && !front.Called("DestroyMainWindow"));
  }
}

TEST_F(SequenceTest, CrcErrorStopsTheRunAndKeepsTheRecordOfWhatWasExtracted) {
  PackageContents contents;
  ZipEntry bad = Entry("AB/CD-01/bad.dat", "payload");
  // A CRC of 1 does not match the entry's data, so extraction of bad.dat fails and the run stops
  // before after.dat.
  bad.crc = 1;
  contents.files.push_back(bad);
  contents.files.push_back(Entry("AB/CD-01/after.dat", "after"));
  UsePackage(contents);
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown().back(), texts::kInstallFailed);
  EXPECT_EQ(scratch.Read("host/AB/CD-01/after.dat"), "<missing>");
  // The setup file stays in the working folder with exactly the four entries
  // extracted before the bad one.
  const std::string setup = scratch.Read(WorkRel(texts::kSetupFileName));
  // item0 to item3 are the vendor folder, type folder, .orv and c.dat. No item4 means the failed
  // entry was never recorded.
  EXPECT_NE(setup.find("item3=AB\\CD-01\\a\\b\\c.dat\r\n"), std::string::npos) << setup;
  EXPECT_EQ(setup.find("item4="), std::string::npos) << setup;
}

// "-S" lower-cases to "-s", so this is a silent run on the installer's own archive. Every box is
// answered at once: Yes to the already-installed question, OK to the final message. Nothing
// reaches the recorded boxes or the front end.
TEST_F(SequenceTest, SilentRunAsksNobodyAndLogs) {
  scratch.Write("bin/AB/CD-01/AB-CD-01.orv", "x");
  scratch.Write("bin/AB/CD-01/uinstall.ini", "x");
  PackageContents contents;
  SetKey(contents.setup, "LastViewText", "readme.txt");
  contents.setup.push_back("item1=$preextractdir$\\readme.txt");
  contents.pre.push_back({"readme.txt", "read me"});
  UsePackage(contents, false, "-S");
  front.dialog_results = {platform::kIdCancel};  // would cancel if it ran
  EXPECT_EQ(InstallerMain(context, front), 0);
  // Neither the recorded boxes nor the front end saw anything.
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(front.calls.empty());
  EXPECT_TRUE(context.InstallOptions.Silent);
  EXPECT_FALSE(context.InstallOptions.ArchiveGiven);
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a/b/c.dat"), "ccc");
  const std::string log = scratch.Read("temp/" + std::string(texts::kSilentLogName));
  // The already-installed question and the final message, answered at once.
  std::string question = std::string(kName) + texts::kAlreadyInstalledSuffix;
  // TSilentUserInterface::ShowMessage turns each CR and each LF into a blank, so the question's CR
  // LF becomes two blanks on its single log line.
  question.replace(question.find("\r\n"), 2, "  ");  // one line per box
  EXPECT_NE(log.find(question + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(texts::kInstallDone), std::string::npos) << log;
  EXPECT_NE(log.find("exit code 0\r\n"), std::string::npos) << log;
  // Standard error ends each line with LF, while the log ends each with CR LF.
  EXPECT_NE(system.standard_error.find("exit code 0\n"), std::string::npos);
}

// "-s" followed by an archive gives a silent run in archive mode. The package lacks its setup
// file, so the failure and exit code 1 appear only on standard error.
TEST_F(SequenceTest, SilentRunOnANamedArchiveFailsWithExitCodeOne) {
  PackageContents contents;
  contents.include_setup = false;
  UsePackage(contents, true, "-s");
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(context.InstallOptions.ArchiveGiven);
  EXPECT_NE(system.standard_error.find(texts::kInstallFailed), std::string::npos);
  EXPECT_NE(system.standard_error.find("exit code 1"), std::string::npos);
}

// An empty pair of quotes leaves only the program path in Arguments. The run is therefore
// self-extracting and starts with the confirmation.
TEST_F(SequenceTest, AnEmptyPairOfQuotesIsNoArgument) {
  // What the program entry gives the core for `install ""`.
  UsePackage(PackageContents());
  EXPECT_EQ(context.Arguments.size(), 1u);
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(Shown().front(), Confirmation());
}

// The FakeDesktop fills the sixth service slot. A host window answering 1 means the character is
// running, so the run stops after one WM_CHARACTER_RUNNING query. The query's block holds the
// vendor, '|', the type and two zero bytes: 10 bytes.
TEST_F(SequenceTest, TheHostIsAskedAndTold) {
  platform::testing::FakeDesktop desktop;
  platform::ScopedServices with_desktop({nullptr, nullptr, nullptr, nullptr, nullptr, &desktop});

  // Running in a host: the run stops with the host message.
  desktop.AddHostWindow(1);
  UsePackage(PackageContents());
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown(), V(std::string(kName) + "(AB-CD-01)" + texts::kRunningSuffix));
  ASSERT_EQ(desktop.sent.size(), 1u);
  EXPECT_EQ(desktop.sent[0].message, WM_CHARACTER_RUNNING);
  EXPECT_EQ(desktop.sent[0].block, std::string("AB|CD-01\0\0", 10));

  // Not running (the answers add up to 0): installed, then told.
  NextRun();
  desktop.sent.clear();
  desktop.windows.clear();
  desktop.AddHostWindow(1);
  // Answers of 1 and -1 add up to 0, so the character counts as not running. Two queries and two
  // notices are sent, and the notices start at sent[2].
  desktop.AddHostWindow(-1);
  UsePackage(PackageContents());
  EXPECT_EQ(InstallerMain(context, front), 0);
  ASSERT_EQ(desktop.sent.size(), 4u);
  EXPECT_EQ(desktop.sent[2].message, WM_CHARACTER_INSTALLED);

  // A plug-in asks nobody.
  NextRun();
  desktop.sent.clear();
  PackageContents plugin;
  SetKey(plugin.setup, "InstallMode", "2");
  UsePackage(plugin);
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_TRUE(desktop.sent.empty());
}

// Two host windows both answer 0, but window 1 hangs. In the first run it hangs on the query, so
// nothing is written and the host-silent message is shown. In the second run it answers and then
// hangs, so only the notice goes unanswered.
TEST_F(SequenceTest, AHostThatGivesNoAnswerStopsTheInstallButNotTheNoticeAfterIt) {
  platform::testing::FakeDesktop desktop;
  platform::ScopedServices with_desktop({nullptr, nullptr, nullptr, nullptr, nullptr, &desktop});

  // A host window hangs when asked: nothing is written, and the run says why.
  desktop.AddHostWindow(0);
  desktop.AddHostWindow(0);
  desktop.windows[1].hung = true;
  UsePackage(PackageContents());
  EXPECT_EQ(InstallerMain(context, front), 1);
  EXPECT_EQ(Shown(), V(std::string(kName) + "(AB-CD-01)" + texts::kHostSilentSuffix));
  EXPECT_FALSE(std::filesystem::exists(scratch.Native("host/AB")));
  EXPECT_FALSE(std::filesystem::exists(scratch.Native("host/dropfig.exe")));

  // It answers the question and hangs afterwards: the notice goes unanswered,
  // and the install stands.
  NextRun();
  desktop.sent.clear();
  desktop.windows[1].hung = false;
  // This answer returns 0 to the query and then marks its own window as hung for every later
  // message.
  desktop.windows[1].answer = [&desktop](uint32_t) -> intptr_t {
    desktop.windows[1].hung = true;
    return 0;
  };
  UsePackage(PackageContents());
  EXPECT_EQ(InstallerMain(context, front), 0);
  EXPECT_EQ(scratch.Read("host/AB/CD-01/a/b/c.dat"), "ccc");
  ASSERT_EQ(desktop.sent.size(), 4u);
  EXPECT_EQ(desktop.sent[3].message, WM_CHARACTER_INSTALLED);
}

// The command line quotes both Notepad's full path, built from the Windows folder, and the file,
// so paths with spaces survive. With an empty Windows folder, ShowInNotepad starts nothing.
TEST_F(SequenceTest, NotepadIsStartedByFullPathWithTheFileQuoted) {
  EXPECT_EQ(NotepadCommandLine("C:\\Temp\\my work\\readme.txt"),
            "\"C:\\windows\\notepad.exe\" \"C:\\Temp\\my work\\readme.txt\"");
  ShowInNotepad("C:\\a b.txt");
  EXPECT_EQ(system.processes, V("\"C:\\windows\\notepad.exe\" \"C:\\a b.txt\""));
  // Without a Windows folder nothing is started (no search of the path).
  system.windows_directory = "";
  ShowInNotepad("C:\\a.txt");
  EXPECT_EQ(system.processes.size(), 1u);
}

}  // namespace
}  // namespace installer::testing
