#include "app/page_request.hpp"

#include <functional>
#include <memory>
#include <string>

#include "app/held_replies.hpp"
#include "commands/command_args.hpp"
#include "commands/core_state.hpp"
#include "commands/dispatch_command.hpp"
#include "config/page_permissions.hpp"
#include "core/core.hpp"
#include "documents/unix_millis.hpp"
#include "json/writer.hpp"
#include "notifications/notice_refresh.hpp"
#include "runtime/state_version.hpp"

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

// Runs one of the program's commands; its reply passes through `finish` on
// its way to `reply`. An unknown name is refused without it.
void dispatch(commands::Application& app, platform::PageRequest request, platform::PageReply reply,
              std::function<Result<runtime::ReplyText>(Result<runtime::ReplyText>)> finish) {
  const std::string name = request.command;
  auto shared_reply = std::make_shared<platform::PageReply>(std::move(reply));
  if (!commands::dispatch_command(
          app, std::move(request),
          [shared_reply, finish = std::move(finish)](Result<runtime::ReplyText> r) {
            (*shared_reply)(finish(std::move(r)));
          }))
    (*shared_reply)(fail(commands::command_not_found_text(name)));
}

// A polled command: the held reply while the state has not moved, else the
// command's own, held for the next poll.
void answer_held(commands::Application& app, platform::PageRequest request,
                 platform::PageReply reply) {
  const std::uint64_t version = runtime::state_version();
  if (auto held = held_replies().current(request, version)) return reply(std::move(*held));
  auto asked = std::make_shared<platform::PageRequest>(request);
  dispatch(app, std::move(request), std::move(reply),
           [asked, version](Result<runtime::ReplyText> r) {
             if (r) r = held_replies().hold(*asked, version, std::move(*r));
             return r;
           });
}

// Any other command may change what notices derive from; they are derived
// before its reply goes out, so the state the page reads next shows them. A
// failed merge stands as the notification warning the state shows.
void refresh_notices_after(commands::Application& app) {
  auto store = app.states().get<commands::CoreStore>(commands::STORE_STATE);
  if (store) (void)notifications::refresh_notifications(*store, documents::now_unix_millis());
}

}  // namespace

void handle_page_request(commands::Application& app, const PageCaller& caller,
                         platform::PageRequest request, platform::PageReply reply) {
  if (config::is_builtin_command(request.command)) {
    const auto* ctx = app.context();
    config::PageAuthority fallback;
    const auto& authority = ctx ? ctx->authority : fallback;
    auto grant = config::check_builtin_command(authority, request.command, caller.window_label,
                                               caller.local_origin);
    if (!grant) return reply(fail(grant.error()));
    return reply(run_builtin(app, request));
  }
  if (is_held_command(request.command))
    return answer_held(app, std::move(request), std::move(reply));
  dispatch(app, std::move(request), std::move(reply), [&app](Result<runtime::ReplyText> r) {
    refresh_notices_after(app);
    return r;
  });
}

}  // namespace app
