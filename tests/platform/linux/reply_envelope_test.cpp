#include "platform/linux/reply_envelope.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/state_version.hpp"

namespace {

runtime::ReplyText reply(std::string text, std::uint64_t held, std::uint64_t version) {
  runtime::ReplyText made(std::move(text));
  made.held = held;
  made.version = version;
  return made;
}

TEST(ReplyEnvelope, EveryReplyNamesItsVersionAndAHeldOneItsNumber) {
  struct Case {
    const char* what;
    Result<runtime::ReplyText> reply;
    std::optional<std::uint64_t> page_holds;
    std::string envelope;
  };
  const Case cases[] = {
      {"a command's reply", reply("[1]", 0, 7), std::nullopt, R"({"ok":[1],"version":7})"},
      {"a failure", fail("Library busy."), std::nullopt, ""},
      {"a held reply the page does not hold", reply("[1]", 4, 9), 0,
       R"({"ok":[1],"kept":4,"version":9})"},
      {"a held reply the page holds", reply("[1]", 4, 9), 4, R"({"kept":4,"version":9})"},
      {"a held reply the page holds another of", reply("[2]", 5, 9), 4,
       R"({"ok":[2],"kept":5,"version":9})"},
      {"a reply without a number to a page that holds one", reply("[3]", 0, 9), 4,
       R"({"ok":[3],"version":9})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply) {
      EXPECT_EQ(platform::reply_envelope(c.reply, c.page_holds), c.envelope);
    } else {
      // A failure holds for the newest version, as it goes out.
      const auto newest = runtime::next_state_version();
      EXPECT_EQ(platform::reply_envelope(c.reply, c.page_holds),
                R"({"error":"Library busy.","version":)" + std::to_string(newest) + "}");
    }
  }
}

}  // namespace
