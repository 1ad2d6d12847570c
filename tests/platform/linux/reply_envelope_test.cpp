#include "platform/linux/reply_envelope.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/state_version.hpp"

namespace {

TEST(ReplyEnvelope, EveryReplyNamesTheVersionItHoldsFor) {
  runtime::ReplyText made("[1]");
  made.version = 7;
  EXPECT_EQ(platform::reply_envelope(made), R"({"ok":[1],"version":7})");
  // A reply that names none, and a failure, hold for the newest version as they go out.
  const auto newest = runtime::next_state_version();
  EXPECT_EQ(platform::reply_envelope(runtime::ReplyText("{}")),
            R"({"ok":{},"version":)" + std::to_string(newest) + "}");
  EXPECT_EQ(platform::reply_envelope(fail("Library busy.")),
            R"({"error":"Library busy.","version":)" + std::to_string(newest) + "}");
}

}  // namespace
