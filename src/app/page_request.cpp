#include "app/page_request.hpp"

#include "commands/command_args.hpp"
#include "commands/dispatch_command.hpp"
#include "config/page_permissions.hpp"
#include "json/writer.hpp"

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
  const std::string name = request.command;
  auto shared_reply = std::make_shared<platform::PageReply>(std::move(reply));
  if (!commands::dispatch_command(app, std::move(request), [shared_reply](Result<runtime::ReplyText> r) {
        (*shared_reply)(std::move(r));
      }))
    (*shared_reply)(fail(commands::command_not_found_text(name)));
}

}  // namespace app
