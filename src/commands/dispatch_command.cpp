#include "commands/dispatch_command.hpp"

#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"

namespace commands {

namespace {

// A body that throws has hit a fault of its own; the page still gets one
// answer, and a Core lock held at that moment is poisoned by its guard.
Result<runtime::ReplyText> run_guarded(const CommandDefinition& def, const CallContext& ctx) {
  try {
    return def.run(ctx);
  } catch (const std::exception&) {
    return fail("Command " + def.name + " stopped unexpectedly.");
  }
}

// A key that the page's text repeats keeps its later member, at its
// earlier place, at every depth: the page's own JSON reading does the same,
// and a record read from an argument must not refuse what the page meant.
// Records read from files keep refusing repeated keys.
void keep_later_members(json::Value& value) {
  if (value.is_array()) {
    for (auto& element : value) keep_later_members(element);
    return;
  }
  if (!value.is_object()) return;
  auto& members = static_cast<json::Object::Container&>(value.get_ref<json::Object&>());
  std::unordered_map<std::string_view, std::size_t> first_of;
  std::vector<std::size_t> later_of(members.size());
  bool repeated = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    auto [at, fresh] = first_of.try_emplace(members[i].first, i);
    later_of[at->second] = i;
    if (!fresh) repeated = true;
  }
  if (repeated) {
    json::Object::Container kept;
    kept.reserve(first_of.size());
    for (std::size_t i = 0; i < members.size(); ++i)
      if (first_of.at(members[i].first) == i)
        kept.emplace_back(members[i].first, std::move(members[later_of[i]].second));
    members = std::move(kept);
  }
  for (auto& member : members) keep_later_members(member.second);
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

bool dispatch_command(Application& app, platform::PageRequest request, platform::PageReply reply) {
  const CommandDefinition* def = find_command(request.command);
  if (!def) return false;
  if (request.args) keep_later_members(*request.args);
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
