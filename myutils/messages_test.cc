// Message boxes: caption, flags, owner and the answer given back.
#include <gtest/gtest.h>

#include <string>

#include "myutils/MyUtils.h"
#include "platform/testing/fakes.h"

namespace {

using platform::testing::RecordingUserInterface;

// The message owner is held for the whole program, so the destructor sets it back to no window;
// without that, an owner set in one test would carry into the next.
class MessagesTest : public ::testing::Test {
 protected:
  ~MessagesTest() override { SetMessageOwner(0); }
  RecordingUserInterface ui_;
  platform::ScopedServices services_{{nullptr, nullptr, &ui_, nullptr, nullptr}};
};

// Nothing has set an owner here, so the box is expected to belong to no window, and the text, with
// its CR LF and double-byte bytes, is expected unchanged.
TEST_F(MessagesTest, ShowErrorIsAnErrorBoxWithOneButton) {
  ShowError("C:\\x\r\n\x8e\xb8\x94\x73");  // 失敗
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "C:\\x\r\n\x8e\xb8\x94\x73");
  EXPECT_EQ(ui_.shown[0].caption, "\x83\x47\x83\x89\x81\x5b");  // エラー
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbOk | platform::kMbIconError);
  EXPECT_EQ(ui_.shown[0].owner, 0u);
}

TEST_F(MessagesTest, AskUserAddsTheInformationIconAndGivesTheAnswer) {
  struct Case {
    unsigned flags;
    int answer;
    unsigned shown_flags;
  } cases[] = {
      {platform::kMbOk, platform::kIdOk, 0x40},
      {platform::kMbYesNo, platform::kIdYes, 0x44},
      {platform::kMbYesNo, platform::kIdNo, 0x44},
  };
  // Each case clears the record and queues a single answer, so the value AskUser returns must be
  // the one the user interface gave, and shown[0] is this case's own box.
  for (const Case& c : cases) {
    ui_.shown.clear();
    ui_.answers = {c.answer};
    EXPECT_EQ(AskUser("text", c.flags), c.answer);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, "text");
    EXPECT_EQ(ui_.shown[0].caption, "\x8a\x6d\x94\x46");  // 確認
    EXPECT_EQ(ui_.shown[0].flags, c.shown_flags);
  }
}

// The owner is read at every call: the two boxes after 0x1234 take it, and the one after setting 0
// belongs to no window.
TEST_F(MessagesTest, BoxesBelongToTheLastOwnerSet) {
  SetMessageOwner(0x1234);
  ShowError("a");
  AskUser("b", platform::kMbYesNo);
  SetMessageOwner(0);
  ShowError("c");
  ASSERT_EQ(ui_.shown.size(), 3u);
  EXPECT_EQ(ui_.shown[0].owner, 0x1234u);
  EXPECT_EQ(ui_.shown[1].owner, 0x1234u);
  EXPECT_EQ(ui_.shown[2].owner, 0u);
}

}  // namespace
