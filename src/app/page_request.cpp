#include "app/page_request.hpp"

#include <functional>
#include <memory>
#include <string>

#include "commands/command_args.hpp"
#include "commands/core_state.hpp"
#include "commands/dispatch_command.hpp"
#include "config/page_permissions.hpp"
#include "core/core.hpp"
#include "documents/unix_millis.hpp"
#include "json/writer.hpp"
#include "notifications/notice_refresh.hpp"
#include "platform/page_reply.hpp"

namespace app {

namespace {

Result<std::string> text_reply(std::string_view text) {
  return json::write(json::Value(std::string(text)), json::Form::compact);
}

// The few built-in commands this host carries out; the others that the
// permission table grants are answered as unknown.
Result<std::string> run_builtin(commands::Application& app, const platform::PageRequest& request) {
  const auto* ctx = app.context();
  const std::string& name = request.command;
  if (ctx) {
    if (name == "plugin:app|version") return text_reply(ctx->package.version);
    if (name == "plugin:app|name") return text_reply(ctx->package.name);
    if (name == "plugin:app|identifier") return text_reply(ctx->config.identifier);
    if (name == "plugin:window|title") return text_reply(ctx->main_window().title);
  }
  if (name == "plugin:resources|close") return std::string("null");
  if (name == "plugin:opener|open_url") {
    const json::Value* url = nullptr;
    if (request.args && request.args->is_object()) {
      auto it = request.args->find("url");
      if (it != request.args->end() && it->is_string()) url = &*it;
    }
    if (!url) return fail(commands::invalid_argument_text("url", name, "missing key"));
    const auto text = url->get<std::string>();
    if (ctx) {
      TRY(config::check_open_url(ctx->authority, text));
    }
    if (!app.opener()) return fail("Not allowed to open url " + text);
    TRY(app.opener()->open_url(text));
    return std::string("null");
  }
  return fail(commands::command_not_found_text(name));
}

// What a command's reply goes through after the command (the notice
// refresh).
using Finish = std::function<Result<runtime::ReplyText>(Result<runtime::ReplyText>)>;

// A `finish` that throws comes after the command has done its work (a
// saved edit stays saved); the command then answers the sentence of an
// unexpected stop.
Result<runtime::ReplyText> finished(const Finish& finish, Result<runtime::ReplyText> reply,
                                    std::string_view command) {
  try {
    return finish(std::move(reply));
  } catch (...) {
    return fail(platform::stopped_unexpectedly_text(command));
  }
}

// Runs one of the program's commands; its reply passes through `finish` on
// its way to `reply`. An unknown name is refused without it.
void dispatch(commands::Application& app, platform::PageRequest request,
              const platform::PageReply& reply, Finish finish) {
  const std::string name = request.command;
  const bool known = commands::dispatch_command(
      app, std::move(request),
      [reply, name, finish = std::move(finish)](Result<runtime::ReplyText> r) {
        reply(finished(finish, std::move(r), name));
      });
  if (!known) reply(fail(commands::command_not_found_text(name)));
}

// The commands the page polls, which only read: no notice comes of them.
bool is_polled_command(std::string_view command) {
  return command == "snapshot" || command == "launcher_update_status";
}

// Any other command may change what notices derive from; they are derived
// before its reply goes out, so the state the page reads next shows them. A
// failed merge stands as the notification warning the state shows. A
// refresh that throws comes after the command's change is saved, and is no
// failure of the command: the reply is the command's own, and the notices,
// still behind the documents they derive from, are derived at the next
// chance (the maintenance ticker's next pass, or the next command).
void refresh_notices_after(commands::Application& app) noexcept {
  try {
    auto store = app.states().get<commands::CoreStore>(commands::STORE_STATE);
    if (store) (void)notifications::refresh_notifications(*store, documents::now_unix_millis());
  } catch (...) {
  }
}

// The request's way: a built-in command, a polled one, or any other.
void route(commands::Application& app, const PageCaller& caller, platform::PageRequest request,
           const platform::PageReply& reply) {
  if (config::is_builtin_command(request.command)) {
    const auto* ctx = app.context();
    config::PageAuthority fallback;
    const auto& authority = ctx ? ctx->authority : fallback;
    auto grant = config::check_builtin_command(authority, request.command, caller.window_label,
                                               caller.local_origin);
    if (!grant) return reply(fail(grant.error()));
    return reply(run_builtin(app, request));
  }
  if (is_polled_command(request.command))
    return dispatch(app, std::move(request), reply, [](Result<runtime::ReplyText> r) { return r; });
  dispatch(app, std::move(request), reply, [&app](Result<runtime::ReplyText> r) {
    refresh_notices_after(app);
    return r;
  });
}

}  // namespace

// The root of every request: whatever escapes its way is caught here, and
// the reply, held once, answers the sentence of an unexpected stop as soon
// as nothing holds it any more (at once, unless a task still works on it).
void handle_page_request(commands::Application& app, const PageCaller& caller,
                         platform::PageRequest request, platform::PageReply reply) {
  try {
    const auto once =
        platform::answer_once(reply, platform::stopped_unexpectedly_text(request.command));
    try {
      route(app, caller, std::move(request), once);
    } catch (...) {
      // `once` answers when it goes, if nothing did and nothing holds it.
    }
  } catch (...) {
    // No gate could be made: nothing has answered yet.
    try {
      reply(fail(platform::stopped_unexpectedly_text(request.command)));
    } catch (...) {
    }
  }
}

}  // namespace app
