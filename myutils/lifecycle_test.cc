// Program start and end: the component object model is started and stopped
// once each, and the profile selection does not outlive the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "tests/scratch.h"

namespace {

/// Records the lifecycle calls, and what a profile read gives at the moment
/// the component object model is stopped.
class RecordingShell : public platform::Shell {
 public:
  void Initialize() override { events.push_back("Initialize"); }
  void Uninitialize() override {
    events.push_back("Uninitialize, profile k=" + ProfileReadStr("k", "none"));
  }
  std::string ProgramsFolder() override { return {}; }
  std::string LocalAppDataFolder() override { return {}; }
  bool CreateShortcut(const TShortcutSetting&) override { return false; }
  std::vector<std::string> events;
};

TEST(LifecycleTest, ShutdownStopsTheShellThenClearsTheProfile) {
  testing_support::ScratchDir scratch;
  scratch.Write("setup.ini", "[options]\r\nk=v\r\n");
  RecordingShell shell;
  platform::ScopedServices services({nullptr, nullptr, nullptr, &shell, nullptr});

  UtilsStartup();
  SelectProfile(scratch.Path("setup.ini"), "options");
  UtilsShutdown();

  EXPECT_EQ(shell.events, (std::vector<std::string>{"Initialize", "Uninitialize, profile k=v"}));
  EXPECT_EQ(ProfileReadStr("k", "none"), "none");
}

}  // namespace
