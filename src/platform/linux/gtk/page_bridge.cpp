#include "platform/linux/gtk/page_bridge.hpp"

#include <string_view>
#include <utility>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/linux/gtk/main_thread.hpp"
#include "platform/linux/reply_envelope.hpp"
#include "platform/page_reply.hpp"

namespace platform::gtk {

namespace {

constexpr std::string_view WINDOW_VISIBLE_COMMAND = "plugin:window|is_visible";

void answer(JSCContext* js, WebKitScriptMessageReply* reply, const std::string& text) {
  JSCValue* result = jsc_value_new_string(js, text.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
}

// The page's copy of a held reply no longer answers: its next poll of the
// command asks the host again.
std::string reply_changed_script(const std::string& command, std::uint64_t version) {
  json::Value detail = json::Value::object();
  detail["command"] = command;
  detail["version"] = version;
  const auto written = json::write(detail, json::Form::compact);
  if (!written) return {};
  return "window.dispatchEvent(new CustomEvent(\"dorvo:reply-changed\", {detail: " + *written +
         "}))";
}

}  // namespace

void PageBridge::start(std::function<void(PageRequest, PageReply)> page_request,
                       Evaluate evaluate) {
  page_request_ = std::move(page_request);
  if (!page_request_) return;
  watcher_ = std::make_unique<ReplyWatcher>(
      watched_, page_request_,
      [evaluate = std::move(evaluate)](const std::string& command, std::uint64_t version) {
        auto script = reply_changed_script(command, version);
        if (!script.empty()) post_to_main([evaluate, script] { evaluate(script); });
      });
}

void PageBridge::stop() {
  if (watcher_) watcher_->stop();
}

std::optional<PageBridge::Call> PageBridge::read_call(JSCValue* value, std::string& refusal) const {
  char* raw = jsc_value_to_string(value);
  const std::string message = raw ? raw : "";
  g_free(raw);
  auto parsed = json::parse(message);
  if (!parsed || !parsed->is_object() || !parsed->contains("command") ||
      !(*parsed)["command"].is_string()) {
    refusal = R"({"error":"The call could not be read."})";
    return std::nullopt;
  }
  Call call;
  call.request.command = (*parsed)["command"].get<std::string>();
  call.request.args = parsed->contains("args") ? (*parsed)["args"] : json::Value::object();
  // A page that keeps this command's replies names the one it holds
  // (null: none yet).
  if (parsed->contains("kept")) {
    const auto& held = (*parsed)["kept"];
    call.request.holds = held.is_number_unsigned() ? held.get<std::uint64_t>() : 0;
  }
  return call;
}

void PageBridge::receive(const char* page_uri, JSCValue* value, WebKitScriptMessageReply* reply,
                         bool window_shown) {
  JSCContext* js = jsc_value_get_context(value);
  if (!page_uri || !std::string_view(page_uri).starts_with(PAGE_PREFIX) ||
      !jsc_value_is_string(value))
    return answer(js, reply,
                  R"({"error":"Calls are accepted only from the launcher's own page."})");
  std::string refusal;
  auto call = read_call(value, refusal);
  if (!call) return answer(js, reply, refusal);
  // The window's state is the GTK thread's own: a page that loads while the
  // window is minimised asks once, as it heard no event of the change.
  if (call->request.command == WINDOW_VISIBLE_COMMAND)
    return answer(js, reply, window_shown ? R"({"ok":true})" : R"({"ok":false})");
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  run(std::move(*call), reply, js);
}

// Each call is answered once, whatever its work throws: the reply it is
// handed answers once and, let go of unanswered, answers the sentence of an
// unexpected stop; the page's promise never waits for a reply that nothing
// will send.
void PageBridge::run(Call call, WebKitScriptMessageReply* reply, JSCContext* js) {
  const auto answer_now = [reply, js](const std::string& text) {
    answer(js, reply, text);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  PageReply deliver;
  try {
    deliver = answer_once(
        [this, request = call.request, holds = call.request.holds,
         answer_now](Result<runtime::ReplyText> outcome) {
          // A held reply the page fetched itself is watched from then on.
          if (holds && outcome && outcome->held != 0) watched_.fetched(request, *outcome);
          post_to_main([answer_now, text = reply_envelope(outcome, holds)] { answer_now(text); });
        },
        stopped_unexpectedly_text(call.request.command));
  } catch (...) {
    // Nothing holds the call yet: it is answered here, on the GTK thread.
    try {
      answer_now(reply_envelope(fail(stopped_unexpectedly_text(call.request.command)), {}));
    } catch (...) {
    }
    return;
  }
  try {
    commands_.post([this, request = std::move(call.request), deliver]() mutable {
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

}  // namespace platform::gtk
