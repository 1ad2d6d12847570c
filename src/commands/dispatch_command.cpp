#include "commands/dispatch_command.hpp"

#include <exception>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"

namespace commands {

namespace {

// A body that throws has hit a fault of its own; the page still gets one
// answer, and a Core lock held at that moment is poisoned by its guard.
Result<std::string> run_guarded(const CommandDefinition& def, const CallContext& ctx) {
  try {
    return def.run(ctx);
  } catch (const std::exception&) {
    return fail("Command " + def.name + " stopped unexpectedly.");
  }
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

bool dispatch_command(Application& app, platform::PageRequest request, platform::PageReply reply) {
  const CommandDefinition* def = CommandTable::global().find(request.command);
  if (!def) return false;
  if (def->mode == CommandMode::sync) {
    CallContext ctx{def->name, request.args, app};
    reply(run_guarded(*def, ctx));
    return true;
  }
  spawn_command_task([def, &app, args = std::move(request.args), reply = std::move(reply)] {
    CallContext ctx{def->name, args, app};
    reply(run_guarded(*def, ctx));
  });
  return true;
}

}  // namespace commands
