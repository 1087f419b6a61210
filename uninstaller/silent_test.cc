// Silent removal: the arguments, the exit code, and where the messages go.
#include "uninstaller/silent.h"

#include "myutils/silentui.h"
#include "myutils/texts.h"
#include "uninstaller/test_support.h"
#include "uninstaller/texts.h"
#include "uninstaller/uninstmain.h"

namespace uninstaller {
namespace {

using testing::Record;

// Each row gives the arguments, whether a folder is allowed, and the expected fields. Leftover
// arguments make a usage error: "C:\x" where no folder is allowed, or "two" after the folder
// "one". So does a missing or empty character after -s.
TEST(ParseArgumentsTest, DialogSilentRemovalAndUsageErrors) {
  using Args = std::vector<std::string>;
  const struct {
    Args args;
    bool folder_allowed;
    bool silent;
    const char* character;
    const char* folder;
    bool usage_error;
  } cases[] = {
      {{}, false, false, "", "", false},
      {{"-s", "AB-CD"}, false, true, "AB-CD", "", false},
      {{"/s", "AB-CD"}, false, true, "AB-CD", "", false},
      {{"-s", "AB-CD", "/opt/host"}, true, true, "AB-CD", "/opt/host", false},
      {{"/opt/host"}, true, false, "", "/opt/host", false},
      {{"-s"}, true, true, "", "", true},
      {{"-s", ""}, true, true, "", "", true},
      {{"-s", "AB-CD", "C:\\x"}, false, true, "AB-CD", "", true},
      {{"one", "two"}, true, false, "", "one", true},
      // The Windows program takes no folder: anything but the switch first
      // means the dialog.
      {{"/opt/host"}, false, false, "", "", false},
      {{"-x", "AB-CD"}, false, false, "", "", false},
      {{"AB-CD", "-s"}, false, false, "", "", false},
  };
  for (const auto& c : cases) {
    TInvocation got = ParseArguments(c.args, c.folder_allowed);
    // The trace names only the first argument, so rows that share it are told apart by the failing
    // field.
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(got.silent, c.silent);
    EXPECT_EQ(got.character, c.character);
    EXPECT_EQ(got.folder, c.folder);
    EXPECT_EQ(got.usage_error, c.usage_error);
  }
}

// Messages go to silent_, which writes scratch uninstall.log and adds each line to lines_. ui_
// must stay untouched throughout.
class SilentRemoveTest : public testing::UninstallerTest {
 protected:
  /// Character AB-<type>: its file f.txt and its record listing that file
  /// and its .orv file (which is written only when `orv`).
  void InstallAB(const std::string& type, bool orv = true) {
    Record r;
    r.type = type;
    r.items = {"AB\\" + type + "\\f.txt", "AB\\" + type + "\\AB-" + type + ".orv"};
    scratch_.Write("Host/AB/" + type + "/f.txt", "");
    WriteRecord("Host/AB/" + type, r, orv);
  }
  // While quiet lives, silent_ is the user interface in use, so SilentRemove's messages reach
  // lines_ and the log.
  int Remove(const std::string& character) {
    platform::ScopedServices quiet({nullptr, nullptr, &silent_, nullptr, nullptr});
    return SilentRemove(context_, character);
  }
  std::vector<std::string> lines_;
  // lines_ is declared before silent_, so it is built first and destroyed last, and the sink
  // lambda never writes into a destroyed vector.
  TSilentUserInterface silent_{scratch_.Path("uninstall.log"),
                              [this](std::string_view line) { lines_.emplace_back(line); }};
};

// Only AB-T2 goes. AB-T1's record is still there, so NoRecordLeft is false and no batch file is
// written. The one message is "[caption] kRemoved", and the log gets the same line ending in CR
// LF.
TEST_F(SilentRemoveTest, RemovesTheNamedCharacterOnly) {
  for (const char* type : {"T1", "T2"}) InstallAB(type);
  scratch_.Write("Host/dropfig.exe", "exe");
  EXPECT_EQ(Remove("AB-T2"), 0);
  EXPECT_FALSE(Exists("Host/AB/T2"));
  EXPECT_TRUE(Exists("Host/AB/T1/f.txt"));
  EXPECT_FALSE(Exists("Host/dropfig.bat"));  // a character is left
  EXPECT_TRUE(ui_.shown.empty());            // nobody was asked
  const std::string removed = "[" + std::string(myutils::texts::kConfirmCaption) + "] " + texts::kRemoved;
  EXPECT_EQ(lines_, (std::vector<std::string>{removed}));
  EXPECT_EQ(scratch_.Read("uninstall.log"), removed + "\r\n");

  // The last one: the uninstaller goes as after the dialog.
  EXPECT_EQ(Remove("AB-T1"), 0);
  EXPECT_FALSE(Exists("Host/AB"));
  // With no record left, SelfDelete ran through the batch path, and dropfig.bat is its trace.
  EXPECT_TRUE(Exists("Host/dropfig.bat"));
}

// Both records give Vendor + "-" + Type == "A-B-C", so matches reaches 2, kAmbiguous is shown,
// nothing is removed, and the exit code is 1.
TEST_F(SilentRemoveTest, ANameThatTwoCharactersMakeUpIsRefused) {
  // "A-B-C" is Vendor "A-B" with Type "C", and Vendor "A" with Type "B-C".
  const struct {
    const char* vendor;
    const char* type;
  } characters[] = {{"A-B", "C"}, {"A", "B-C"}};
  for (const auto& c : characters) {
    Record r;
    r.vendor = c.vendor;
    r.type = c.type;
    const std::string rel = std::string("Host/") + c.vendor + "/" + c.type;
    const std::string folder = std::string(c.vendor) + "\\" + c.type + "\\";
    r.items = {folder + "f.txt", folder + c.vendor + "-" + c.type + ".orv"};
    scratch_.Write(rel + "/f.txt", "");
    WriteRecord(rel, r);
  }
  EXPECT_EQ(Remove("A-B-C"), 1);
  const std::string error = "[" + std::string(myutils::texts::kErrorCaption) + "] ";
  EXPECT_EQ(lines_, (std::vector<std::string>{error + "A-B-C" + texts::kAmbiguous}));
  EXPECT_TRUE(Exists("Host/A-B/C/f.txt"));
  EXPECT_TRUE(Exists("Host/A/B-C/f.txt"));

  // Once only one is left, the name is that one's.
  std::filesystem::remove_all(scratch_.Native("Host/A"));
  EXPECT_EQ(Remove("A-B-C"), 0);
  EXPECT_FALSE(Exists("Host/A-B"));
}

// Note lines reach both the sink and the log unchanged, without the "[caption] " prefix that shown
// messages get.
TEST_F(SilentRemoveTest, NotesGoToTheSinkAndTheLogAlike) {
  silent_.Note("dropfig -s AB-CD-01");
  silent_.Note("exit code 0");
  EXPECT_EQ(lines_, (std::vector<std::string>{"dropfig -s AB-CD-01", "exit code 0"}));
  EXPECT_EQ(scratch_.Read("uninstall.log"), "dropfig -s AB-CD-01\r\nexit code 0\r\n");
}

// Four failures follow in order: an unknown name, the host running the character, a denied unlink,
// and a second instance. Each returns 1 and leaves the record.
TEST_F(SilentRemoveTest, FailuresExitWithOneAndAreLogged) {
  Record r;
  r.items = {"AB\\CD-01\\f.txt", "AB\\CD-01\\AB-CD-01.orv"};
  scratch_.Write("Host/AB/CD-01/f.txt", "");
  WriteRecord("Host/AB/CD-01", r);

  EXPECT_EQ(Remove("AB-XX"), 1);
  host_.running = {"AB-CD-01"};
  EXPECT_EQ(Remove("AB-CD-01"), 1);
  host_.running.clear();
  fs_.Fail(platform::testing::Op::kUnlink, scratch_.Path("Host/AB/CD-01/f.txt"),
           platform::Status::kAccessDenied, 2);
  EXPECT_EQ(Remove("AB-CD-01"), 1);
  {
    // Holding kUninstallerMutex here makes SilentRemove's CreateNamedMutex report already_existed,
    // so it stops before looking for any record.
    bool existed = false;
    auto held = platform::Current().system->CreateNamedMutex(kUninstallerMutex, &existed);
    EXPECT_EQ(Remove("AB-CD-01"), 1);
  }
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  const std::string error = "[" + std::string(myutils::texts::kErrorCaption) + "] ";
  // Line breaks in the expected texts are replaced by spaces, matching the lines that reach the
  // sink.
  auto flat = [](std::string text) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    return text;
  };
  const std::vector<std::string> expected = {
      error + "AB-XX" + texts::kNotFound,
      error + flat(std::string("Sample(AB-CD-01)") + texts::kCharacterRunning),
      error + scratch_.Path("Host/AB/CD-01/f.txt") + texts::kDeleteFailed,
      error + flat(texts::kAlreadyRunning),
  };
  EXPECT_EQ(lines_, expected);
  std::string log;
  for (const std::string& line : expected) log += line + "\r\n";
  EXPECT_EQ(scratch_.Read("uninstall.log"), log);
  EXPECT_TRUE(ui_.shown.empty());

  // Freed: the same call now succeeds.
  lines_.clear();
  EXPECT_EQ(Remove("AB-CD-01"), 0) << ::testing::PrintToString(lines_);
  EXPECT_FALSE(Exists("Host/AB"));
}

// RunSilentRemoval frames each call with "dropfig -s <name>" and "exit code <n>", and both runs
// append to the same log, temp/ + kSilentLogName. The non-empty refusal is shown as an error
// instead of the removal, so the first run keeps the record and exits with 1.
TEST_F(SilentRemoveTest, TheProgramsRunFramesEachRemovalInTheLog) {
  system_.temp_path = scratch_.Path("temp/");
  scratch_.Write("temp/.keep", "");
  Record r;
  r.items = {"AB\\CD-01\\AB-CD-01.orv"};
  WriteRecord("Host/AB/CD-01", r);
  const std::string error = "[" + std::string(myutils::texts::kErrorCaption) + "] ";
  const std::string removed =
      "[" + std::string(myutils::texts::kConfirmCaption) + "] " + texts::kRemoved;
  const auto sink = [this](std::string_view line) { lines_.emplace_back(line); };

  // A refusal is told in place of the removal, which then fails.
  EXPECT_EQ(RunSilentRemoval(context_, "AB-CD-01", sink, "refused"), 1);
  EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
  EXPECT_EQ(RunSilentRemoval(context_, "AB-CD-01", sink), 0);
  EXPECT_FALSE(Exists("Host/AB"));
  const std::vector<std::string> expected = {
      "dropfig -s AB-CD-01", error + "refused", "exit code 1",
      "dropfig -s AB-CD-01", removed,           "exit code 0"};
  EXPECT_EQ(lines_, expected);
  std::string log;
  for (const std::string& line : expected) log += line + "\r\n";
  EXPECT_EQ(scratch_.Read(std::string("temp/") + kSilentLogName), log);
  EXPECT_TRUE(ui_.shown.empty());
}

// Each case rebuilds Host, dropfig.exe, the record and the shortcut, then arranges one failure.
// The exit code must be 1, and the first line must match the message once line breaks are
// flattened. The surviving record, the absent batch file and the kept shortcut show that
// SelfDelete was never reached.
TEST_F(SilentRemoveTest, EveryWayARemovalFallsShortExitsOneAndKeepsTheUninstaller) {
  // One character only: were it removed, the uninstaller would go with it.
  const std::string error = "[" + std::string(myutils::texts::kErrorCaption) + "] ";
  const std::string base = scratch_.Path("Host/");
  const struct {
    const char* name;
    std::vector<std::string> items;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"an item leading out", {"..\\outside.txt", "AB\\CD-01\\f.txt"}, nullptr,
       error + base + "..\\outside.txt" + texts::kOutsideRefused},
      {"an item that resists", {"AB\\CD-01\\f.txt"},
       [this] {
         fs_.Fail(platform::testing::Op::kUnlink, scratch_.Path("Host/AB/CD-01/f.txt"),
                  platform::Status::kAccessDenied, 2);
       },
       error + base + "AB\\CD-01\\f.txt" + texts::kDeleteFailed},
      {"a host that gives no answer", {"AB\\CD-01\\f.txt"},
       [this] { host_.desktop.windows[0].hung = true; },
       error + "Sample(AB-CD-01)" + texts::kHostSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(scratch_.Native("Host"));
    // Reset on every pass: the third case sets hung, and the window outlives the loop.
    host_.desktop.windows[0].hung = false;
    lines_.clear();
    Record r;
    r.items = c.items;
    scratch_.Write("Host/AB/CD-01/f.txt", "");
    scratch_.Write("Host/dropfig.exe", "exe");
    WriteRecord("Host/AB/CD-01", r);
    WriteShortcut();
    if (c.arrange) c.arrange();
    EXPECT_EQ(Remove("AB-CD-01"), 1);
    ASSERT_FALSE(lines_.empty());
    std::string first = lines_[0];
    for (char& ch : first) if (ch == '\r' || ch == '\n') ch = ' ';
    std::string expected = c.message;
    for (char& ch : expected) if (ch == '\r' || ch == '\n') ch = ' ';
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(Exists("Host/AB/CD-01/uinstall.ini"));
    EXPECT_FALSE(Exists("Host/dropfig.bat"));
    EXPECT_TRUE(ShortcutExists());
  }
}

// T2's record has no .orv file but is still counted by SilentRemove. While it remains, removing T1
// leaves the uninstaller and the shortcut; only after T2 goes does SelfDelete write the batch file
// and remove the shortcut.
TEST_F(SilentRemoveTest, AHalfRemovedCharacterKeepsTheUninstallerUntilItIsGone) {
  InstallAB("T1");
  InstallAB("T2", /*orv=*/false);  // stopped half-way: its .orv file went, its record stayed
  scratch_.Write("Host/dropfig.exe", "exe");
  WriteShortcut();
  EXPECT_EQ(Remove("AB-T1"), 0);
  EXPECT_FALSE(Exists("Host/dropfig.bat"));
  EXPECT_TRUE(ShortcutExists());
  EXPECT_EQ(Remove("AB-T2"), 0);
  EXPECT_FALSE(Exists("Host/AB"));
  EXPECT_TRUE(Exists("Host/dropfig.bat"));
  EXPECT_FALSE(ShortcutExists());
}

}  // namespace
}  // namespace uninstaller
