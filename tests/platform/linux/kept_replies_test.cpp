#include "platform/linux/kept_replies.hpp"

#include <gtest/gtest.h>

namespace {

using platform::KeptReplies;

TEST(KeptReplies, TheSameTextAgainGoesBackAsItsTagAlone) {
  KeptReplies kept;
  EXPECT_EQ(kept.reply("snapshot", 0, R"({"a":1})"), R"({"ok":{"a":1},"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":1})"), R"({"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":1})"), R"({"kept":1})");
  // A new text, a new tag; the old tag no longer stands for anything.
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":2})"), R"({"ok":{"a":2},"kept":2})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":2})"), R"({"ok":{"a":2},"kept":2})");
  // Back to the first text: a tag is never given to a second text, so the
  // first one comes back under a new tag.
  EXPECT_EQ(kept.reply("snapshot", 2, R"({"a":1})"), R"({"ok":{"a":1},"kept":3})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":1})"), R"({"ok":{"a":1},"kept":3})");
}

TEST(KeptReplies, OnlyTheTagTheTextWasSentWithAnswersForIt) {
  KeptReplies kept;
  ASSERT_EQ(kept.reply("snapshot", 0, R"(1)"), R"({"ok":1,"kept":1})");
  // A page that holds nothing (a reload) or another tag gets the text, under
  // the tag it already has.
  EXPECT_EQ(kept.reply("snapshot", 0, R"(1)"), R"({"ok":1,"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 7, R"(1)"), R"({"ok":1,"kept":1})");
  // Each command keeps its own: the same text under another command has its
  // own tag, and one command's tag answers for nothing in another.
  EXPECT_EQ(kept.reply("status", 1, R"(1)"), R"({"ok":1,"kept":2})");
  EXPECT_EQ(kept.reply("snapshot", 2, R"(1)"), R"({"ok":1,"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"(1)"), R"({"kept":1})");
  EXPECT_EQ(kept.reply("status", 2, R"(1)"), R"({"kept":2})");
}

TEST(KeptReplies, AWatchNumberGoesIntoEitherEnvelope) {
  KeptReplies kept;
  EXPECT_EQ(kept.reply("snapshot", 0, "[1]", 4), R"({"ok":[1],"kept":1,"watch":4})");
  EXPECT_EQ(kept.reply("snapshot", 1, "[1]", 5), R"({"kept":1,"watch":5})");
}

TEST(KeptReplies, TwoPagesPollingInTurnBothComeToHoldTheTag) {
  // Two browser tabs on one loopback host, each sending the tag it holds.
  KeptReplies kept;
  std::uint64_t first = 0, second = 0;
  ASSERT_EQ(kept.reply("snapshot", first, "[1]"), R"({"ok":[1],"kept":1})");
  first = 1;
  ASSERT_EQ(kept.reply("snapshot", second, "[1]"), R"({"ok":[1],"kept":1})");
  second = 1;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(kept.reply("snapshot", first, "[1]"), R"({"kept":1})");
    EXPECT_EQ(kept.reply("snapshot", second, "[1]"), R"({"kept":1})");
  }
}

}  // namespace
