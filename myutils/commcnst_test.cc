// The host notification: which windows are asked, what the block holds while
// they answer, and how the answers add up.
#include "myutils/commcnst.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/testing/fakes.h"

namespace {

using platform::testing::FakeDesktop;

// Each test gets a fresh FakeDesktop as the platform's desktop; the other service slots stay null
// because the notification code reaches only the desktop.
class NotifyHostTest : public ::testing::Test {
 protected:
  FakeDesktop desktop_;
  // Declared after desktop_, so it is built after the desktop it points at and destroyed before
  // it.
  platform::ScopedServices services_{{nullptr, nullptr, nullptr, nullptr, nullptr, &desktop_}};
};

// The block is published once and closed again before the call returns, even when there is no
// window to message.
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
  // The block is sized as the text plus two, so "AB|CD-01" (8 bytes) is followed by two zero
  // bytes, 10 in all; the explicit length keeps the zeros in the expected string.
  EXPECT_EQ(desktop_.sent[0].block, std::string("AB|CD-01\0\0", 10));
  EXPECT_EQ(desktop_.alive, 0) << "the block is closed at the end of the call";
}

// Answers are added as uint32_t and then cast: 0x7fffffff + 1 gives 0x80000000, which reads as
// INT32_MIN, and 0x100000001 is cut to its low 32 bits, 1.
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
    // A desktop for each case, so that windows and counts from an earlier case don't carry over.
    FakeDesktop desktop;
    platform::ScopedServices use{{nullptr, nullptr, nullptr, nullptr, nullptr, &desktop}};
    for (intptr_t reply : c.replies) desktop.AddHostWindow(reply);
    EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "V", "T"), c.expected) << c.replies.size();
  }
}

// A window counts only when both its class and its title match exactly; a window whose name cannot
// be read counts as no host.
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
  // With no block, the send returns {0, true} before any window is enumerated.
  EXPECT_EQ(NotifyHost(WM_CHARACTER_RUNNING, "V", "T"), 0);
  EXPECT_TRUE(desktop_.sent.empty());
}

TEST_F(NotifyHostTest, AQuestionLeftUnansweredIsNoAnswerWhileATellingIgnoresIt) {
  // Each case: the host windows' replies, -1 for one that hangs.
  struct Case {
    std::vector<intptr_t> replies;
    std::optional<int32_t> asked;
    int32_t told;
  } cases[] = {
      {{}, 0, 0},
      {{0}, 0, 0},
      {{1}, 1, 1},
      {{-1}, std::nullopt, 0},
      {{0, -1}, std::nullopt, 0},
      {{-1, 1}, std::nullopt, 1},  // hanging first: the others are still asked
      {{1, 1}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.replies));
    FakeDesktop desktop;
    platform::ScopedServices use{{nullptr, nullptr, nullptr, nullptr, nullptr, &desktop}};
    for (intptr_t reply : c.replies) {
      desktop.AddHostWindow(reply);
      // A hung window gives no answer: all_answered is cleared, but the loop goes on to the
      // windows after it.
      desktop.windows.back().hung = reply == -1;
    }
    EXPECT_EQ(AskHost(WM_CHARACTER_RUNNING, "V", "T"), c.asked);
    EXPECT_EQ(desktop.sent.size(), c.replies.size());
    // NotifyHost keeps only the sum, so a hung window just adds nothing.
    EXPECT_EQ(NotifyHost(WM_CHARACTER_UNINSTALLED, "V", "T"), c.told);
    EXPECT_EQ(desktop.alive, 0);
  }
}

TEST_F(NotifyHostTest, ABlockThatCannotBeSetUpAsksNobodyAndCountsAsNotRunning) {
  desktop_.AddHostWindow(1);
  desktop_.windows[0].hung = true;
  desktop_.fail_publish = true;
  // A failed publish returns {0, true}, so even with a hung host the answer is 0, not nullopt.
  EXPECT_EQ(AskHost(WM_CHARACTER_RUNNING, "V", "T"), 0);
  EXPECT_TRUE(desktop_.sent.empty());
}

}  // namespace
