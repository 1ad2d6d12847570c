#include "platform/linux/window_calls.hpp"

#include <utility>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/linux/reply_envelope.hpp"
#include "platform/page_reply.hpp"

namespace platform {

std::string reply_changed_script(const std::string& command, std::uint64_t version) {
  json::Value detail = json::Value::object();
  detail["command"] = command;
  detail["version"] = version;
  const auto written = json::write(detail, json::Form::compact);
  if (!written) return {};
  return "window.dispatchEvent(new CustomEvent(\"dorvo:reply-changed\", {detail: " + *written +
         "}))";
}

void WindowCalls::start(std::function<void(PageRequest, PageReply)> page_request, Post post,
                        Tell tell, std::chrono::milliseconds spacing) {
  page_request_ = std::move(page_request);
  post_ = std::move(post);
  if (!page_request_) return;
  watcher_ = std::make_unique<ReplyWatcher>(
      watched_,
      [tell = std::move(tell)](const std::string& command, std::uint64_t version) {
        auto script = reply_changed_script(command, version);
        if (!script.empty()) tell(std::move(script));
      },
      spacing);
}

void WindowCalls::stop() {
  if (watcher_) watcher_->stop();
}

std::optional<PageRequest> WindowCalls::read_call(std::string_view message, std::string& refusal) {
  auto parsed = json::parse(message);
  if (!parsed || !parsed->is_object() || !parsed->contains("command") ||
      !(*parsed)["command"].is_string()) {
    refusal = R"({"error":"The call could not be read."})";
    return std::nullopt;
  }
  PageRequest request;
  request.command = (*parsed)["command"].get<std::string>();
  request.args = parsed->contains("args") ? (*parsed)["args"] : json::Value::object();
  const auto watch = parsed->find("watch");
  request.watch = watch != parsed->end() && watch->is_boolean() && watch->get<bool>();
  return request;
}

// Each call is answered once, whatever its work throws: the reply it is
// handed answers once and, let go of unanswered, answers the sentence of an
// unexpected stop; the page's promise never waits for a reply that nothing
// will send.
void WindowCalls::call(std::string_view message, Answer answer) {
  std::string refusal;
  auto request = read_call(message, refusal);
  if (!request) return answer(std::move(refusal));
  const std::string command = request->command;
  PageReply deliver;
  try {
    deliver = answer_once(
        [this, command, watch = request->watch, answer](Result<runtime::ReplyText> outcome) {
          // A watched read's reply is what the page's polls answer from.
          if (watch && outcome) watched_.fetched(command, reply_version(outcome));
          answer(reply_envelope(outcome));
        },
        stopped_unexpectedly_text(command));
  } catch (...) {
    // Nothing holds the call yet: it is answered here.
    try {
      answer(reply_envelope(fail(stopped_unexpectedly_text(command))));
    } catch (...) {
    }
    return;
  }
  try {
    post_([this, request = std::move(*request), deliver]() mutable {
      try {
        if (page_request_)
          page_request_(std::move(request), deliver);
        else
          deliver(fail("The launcher is not ready."));
      } catch (...) {
        // `deliver` answers once nothing holds it.
      }
    });
  } catch (...) {
    // Not handed over: `deliver` answers as it goes.
  }
}

}  // namespace platform
