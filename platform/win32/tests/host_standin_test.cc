// The host stand-in and the UI driver together: the stand-in is started with
// a Japanese argument, found by class and title, asked the host's questions
// through a notification block this test publishes, and closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/tests/host_standin.h"
#include "platform/win32/tests/scratch.h"
#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

namespace {

using wintest::HostStandIn;
namespace ui = wintest::ui;

constexpr UINT kInstalled = 1031, kRunning = 1032, kUninstalled = 1033;

/// A notification block as the library publishes it: the text and two zeros.
class Block {
 public:
  explicit Block(const std::string& text) {
    mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(text.size() + 2),
                                      L"Orveladesk Installer Mapping Object"));
    if (void* view = MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, 0)) {
      memcpy(view, text.data(), text.size());
      UnmapViewOfFile(view);
    }
  }

 private:
  platform::win32::ScopedHandle mapping_;
};

class HostStandInTest : public ::testing::Test {
 protected:
  wintest::ScratchDir dir_;
};

TEST_F(HostStandInTest, AnswersTheRunningQuestionAndLogsTheBlock) {
  HostStandIn host(dir_.WidePath(), 1);
  ASSERT_TRUE(host.Ready());
  {
    Block block("AB|CD-01");
    EXPECT_EQ(SendMessageW(host.Window(), kRunning, 0, 0), 1);
    host.SetAnswer(0);
    EXPECT_EQ(SendMessageW(host.Window(), kRunning, 0, 0), 0);
    EXPECT_EQ(SendMessageW(host.Window(), kInstalled, 0, 0), 0);
    EXPECT_EQ(SendMessageW(host.Window(), kUninstalled, 0, 0), 0);
  }
  // The block is gone once its last handle is closed.
  SendMessageW(host.Window(), kRunning, 0, 0);
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"1032 AB|CD-01", "1032 AB|CD-01",
                                                  "1031 AB|CD-01", "1033 AB|CD-01",
                                                  "1032 <no block>"}));
  EXPECT_EQ(host.Stop(), 0u);
}

TEST_F(HostStandInTest, IsFoundByItsJapaneseTitleGivenOnTheCommandLine) {
  std::wstring title = ui::Wide(u8"別のオルベラ");
  HostStandIn host(dir_.WidePath(), 0, title);
  ASSERT_TRUE(host.Ready());
  ui::WindowQuery query;
  query.class_name = L"TfmActWin";
  query.title = title;
  query.visible_only = false;
  EXPECT_EQ(ui::FindWindowOf(query), host.Window());
  query.title = ui::Wide(u8"オルベラデスク");
  EXPECT_EQ(ui::FindWindowOf(query), nullptr) << "a window titled otherwise matched";
}

TEST(UiDriverTest, QuotesArgumentsAsTheCommandLineIsReadBack) {
  for (std::wstring argument : {L"plain", L"with blank", L"", L"tail\\", L"a \"q\" b",
                                L"C:\\dir with blank\\", L"\\\\server\\x"}) {
    std::wstring line = L"prog.exe " + ui::QuoteArgument(argument);
    int argc = 0;
    const platform::win32::ScopedLocalMemory<LPWSTR> argv(CommandLineToArgvW(line.c_str(), &argc));
    ASSERT_EQ(argc, 2) << ui::Utf8(line);
    EXPECT_EQ(std::wstring(argv.Get()[1]), argument) << ui::Utf8(line);
  }
}

TEST(UiDriverTest, WaitsForTheExitCodeOfAProgramItStarted) {
  // cmd.exe of the system, by its full path.
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  ui::Process process =
      ui::Process::Start(std::wstring(system) + L"\\cmd.exe", {L"/c", L"exit 7"});
  ASSERT_TRUE(process.Started());
  EXPECT_EQ(process.WaitForExit(), 7u);
  EXPECT_FALSE(process.Running());
}

}  // namespace
