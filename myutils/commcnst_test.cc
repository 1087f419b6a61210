// The host notification: which windows are asked, what the block holds while
// they answer, and how the answers add up.
#include "myutils/commcnst.h"

#include <gtest/gtest.h>

#include "platform/testing/fakes.h"

namespace {

using platform::testing::FakeDesktop;

class NotifyHostTest : public ::testing::Test {
 protected:
  FakeDesktop desktop_;
  platform::ScopedServices services_{{nullptr, nullptr, nullptr, nullptr, nullptr, &desktop_}};
};

TEST_F(NotifyHostTest, WithoutHostWindowsTheBlockComesAndGoesAndTheResultIsZero) {
  EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "AB", "CD-01"), 0);
  EXPECT_EQ(desktop_.published, 1);
  EXPECT_EQ(desktop_.alive, 0);
  EXPECT_TRUE(desktop_.sent.empty());
}

TEST_F(NotifyHostTest, TheBlockHoldsVendorBarTypeAndTwoZerosWhileTheHostAnswers) {
  desktop_.AddHostWindow(0);
  NotifyHost(WM_CHARACTER_INSTALLED, "AB", "CD-01");
  EXPECT_EQ(desktop_.block_name, "Orveladesk Installer Mapping Object");
  ASSERT_EQ(desktop_.sent.size(), 1u);
  EXPECT_EQ(desktop_.sent[0].message, 1031u);
  EXPECT_EQ(desktop_.sent[0].block, std::string("AB|CD-01\0\0", 10));
  EXPECT_EQ(desktop_.alive, 0) << "the block is closed at the end of the call";
}

TEST_F(NotifyHostTest, AnswersAreSummed) {
  struct Case {
    std::vector<intptr_t> replies;
    int32_t expected;
  } cases[] = {
      {{1, 1}, 2},
      {{1, -1}, 0},  // taken for not running
      {{0x7fffffff, 1}, INT32_MIN},  // wraps
      {{0x100000001LL}, 1},  // only the 32-bit result counts
  };
  for (const Case& c : cases) {
    FakeDesktop desktop;
    platform::ScopedServices use{{nullptr, nullptr, nullptr, nullptr, nullptr, &desktop}};
    for (intptr_t reply : c.replies) desktop.AddHostWindow(reply);
    EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "V", "T"), c.expected) << c.replies.size();
  }
}

TEST_F(NotifyHostTest, OnlyWindowsWithTheHostsClassAndTitleAreMessaged) {
  auto answers_one = [](uint32_t) -> intptr_t { return 1; };
  desktop_.AddWindow({"TfmActWin", "Another title", answers_one});
  desktop_.AddWindow({"OtherClass", kHostWindowTitle, answers_one});
  desktop_.AddWindow({"tfmactwin", kHostWindowTitle, answers_one});  // case counts
  desktop_.AddWindow({"TfmActWin", kHostWindowTitle, answers_one, /*unreadable=*/true});
  platform::WindowHandle host = desktop_.AddHostWindow(1);
  EXPECT_EQ(NotifyHost(WM_CHARACTER_UNINSTALLED, "V", "T"), 1);
  ASSERT_EQ(desktop_.sent.size(), 1u);
  EXPECT_EQ(desktop_.sent[0].window, host);
  EXPECT_EQ(desktop_.sent[0].message, 1033u);
}

TEST_F(NotifyHostTest, NoBlockNoMessage) {
  desktop_.AddHostWindow(1);
  desktop_.fail_publish = true;
  EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "V", "T"), 0);
  EXPECT_TRUE(desktop_.sent.empty());
}

}  // namespace
