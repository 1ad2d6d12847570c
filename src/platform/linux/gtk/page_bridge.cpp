/*
 * Takes a page message, checks its sender and answers it through WebKit's script reply. The window
 * visibility question is answered at once; other messages go to `calls_`, whose envelopes may come
 * later and are posted back to the GTK thread, where the JavaScript objects are used. `start`
 * wires up the hooks that `calls_` works with.
 */
#include "platform/linux/gtk/page_bridge.hpp"

#include <string_view>
#include <utility>

#include "platform/linux/gtk/main_thread.hpp"

namespace platform::gtk {

namespace {

constexpr std::string_view WINDOW_VISIBLE_COMMAND = "plugin:window|is_visible";

void answer(JSCContext* js, WebKitScriptMessageReply* reply, const std::string& text) {
  JSCValue* result = jsc_value_new_string(js, text.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
}

// Whether the message asks how the window stands, which the GTK thread
// answers itself: a page that loads while the window is minimised asks once,
// as it heard no event of the change.
bool asks_window_visible(std::string_view message) {
  // The refusal text is dropped: an unreadable message counts as no here and goes on to `calls_`.
  std::string refusal;
  const auto request = WindowCalls::read_call(message, refusal);
  return request && request->command == WINDOW_VISIBLE_COMMAND;
}

}  // namespace

void PageBridge::start(std::function<void(PageRequest, PageReply)> page_request,
                       Evaluate evaluate) {
  calls_.start(
      std::move(page_request), [this](std::function<void()> work) { commands_.post(std::move(work)); },
      [evaluate = std::move(evaluate)](std::string script) {
        post_to_main([evaluate, script = std::move(script)] { evaluate(script); });
      });
}

void PageBridge::stop() {
  calls_.stop();
}

void PageBridge::receive(const char* page_uri, JSCValue* value, WebKitScriptMessageReply* reply,
                         bool window_shown) {
  JSCContext* js = jsc_value_get_context(value);
  // PAGE_PREFIX ends in a slash, so a host that merely begins with `localhost` does not match.
  if (!page_uri || !std::string_view(page_uri).starts_with(PAGE_PREFIX) ||
      !jsc_value_is_string(value))
    return answer(js, reply,
                  R"({"error":"Calls are accepted only from the launcher's own page."})");
  char* raw = jsc_value_to_string(value);
  const std::string message = raw ? raw : "";
  g_free(raw);
  if (asks_window_visible(message))
    return answer(js, reply, window_shown ? R"({"ok":true})" : R"({"ok":false})");
  // Both references keep the objects alive after this function returns, until the posted work has
  // answered and releases them.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  calls_.call(message, [reply, js](std::string envelope) {
    post_to_main([reply, js, envelope = std::move(envelope)] {
      answer(js, reply, envelope);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  });
}

}  // namespace platform::gtk
