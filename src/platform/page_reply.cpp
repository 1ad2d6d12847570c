#include "platform/page_reply.hpp"

#include <atomic>
#include <memory>
#include <utility>

namespace platform {

namespace {

class OneAnswer {
 public:
  OneAnswer(PageReply reply, std::string unanswered)
      : reply_(std::move(reply)), unanswered_(std::move(unanswered)) {}
  OneAnswer(const OneAnswer&) = delete;
  OneAnswer& operator=(const OneAnswer&) = delete;

  // The work that held the reply has ended without answering: by an
  // exception, or dropped before it ran.
  ~OneAnswer() {
    if (answered_.exchange(true)) return;
    try {
      reply_(fail(std::move(unanswered_)));
    } catch (...) {
      // The host could not take even this answer; nothing is left to try.
    }
  }

  void answer(Result<runtime::ReplyText> reply) {
    if (!answered_.exchange(true)) reply_(std::move(reply));
  }

  // For a gate that never reached its caller: the caller still holds its
  // reply and answers it itself.
  void stand_down() { answered_ = true; }

 private:
  PageReply reply_;
  std::string unanswered_;
  std::atomic<bool> answered_{false};
};

}  // namespace

std::string stopped_unexpectedly_text(std::string_view command) {
  return "Command " + std::string(command) + " stopped unexpectedly.";
}

PageReply answer_once(PageReply reply, std::string unanswered) {
  auto one = std::make_shared<OneAnswer>(std::move(reply), std::move(unanswered));
  try {
    return PageReply([one](Result<runtime::ReplyText> reply) { one->answer(std::move(reply)); });
  } catch (...) {
    one->stand_down();
    throw;
  }
}

}  // namespace platform
