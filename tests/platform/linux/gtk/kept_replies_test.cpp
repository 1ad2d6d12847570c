#include "platform/linux/gtk/kept_replies.hpp"

#include <gtest/gtest.h>

namespace {

using platform::gtk::KeptReplies;

TEST(KeptReplies, TheSameTextAgainGoesBackAsItsTagAlone) {
  KeptReplies kept;
  EXPECT_EQ(kept.reply("snapshot", 0, R"({"a":1})"), R"({"ok":{"a":1},"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":1})"), R"({"kept":1})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":1})"), R"({"kept":1})");
  // A new text, a new tag; the old tag no longer stands for anything.
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":2})"), R"({"ok":{"a":2},"kept":2})");
  EXPECT_EQ(kept.reply("snapshot", 1, R"({"a":2})"), R"({"ok":{"a":2},"kept":3})");
}

TEST(KeptReplies, OnlyTheTagTheTextWasSentWithAnswersForIt) {
  KeptReplies kept;
  ASSERT_EQ(kept.reply("snapshot", 0, R"(1)"), R"({"ok":1,"kept":1})");
  // A page that holds nothing (a reload) or another tag gets the text.
  EXPECT_EQ(kept.reply("snapshot", 0, R"(1)"), R"({"ok":1,"kept":2})");
  EXPECT_EQ(kept.reply("snapshot", 7, R"(1)"), R"({"ok":1,"kept":3})");
  // Each command keeps its own.
  EXPECT_EQ(kept.reply("status", 3, R"(1)"), R"({"ok":1,"kept":4})");
  EXPECT_EQ(kept.reply("snapshot", 3, R"(1)"), R"({"kept":3})");
}

}  // namespace
