#include "commands/dispatch_command.hpp"

#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "platform/page_reply.hpp"

namespace commands {

namespace {

// A body that throws has hit a fault of its own; the page still gets one
// answer, and a Core lock held at that moment has put back what the body
// changed under it.
Result<runtime::ReplyText> run_guarded(const CommandDefinition& def, const CallContext& ctx) {
  try {
    return def.run(ctx);
  } catch (...) {
    return fail(platform::stopped_unexpectedly_text(def.name));
  }
}

// Runs the command and hands its answer to `reply`, at most once: a reply
// that throws has been handed its answer and is not called again. What
// escapes before then answers the sentence of an unexpected stop.
void run_and_answer(const CommandDefinition& def, const CallContext& ctx,
                    const platform::PageReply& reply) {
  bool handed = false;
  try {
    auto answer = run_guarded(def, ctx);
    handed = true;
    reply(std::move(answer));
  } catch (...) {
    if (!handed) reply(fail(platform::stopped_unexpectedly_text(def.name)));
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

// Every request of a known name is answered exactly once, whatever throws on
// the way: the clean-up of its arguments, the hand-over to a task, the
// reply's own work after the body (a spawned task is the root of its
// request from then on).
bool dispatch_command(Application& app, platform::PageRequest request, platform::PageReply reply) {
  const CommandDefinition* def = find_command(request.command);
  if (!def) return false;
  if (def->mode == CommandMode::sync) {
    try {
      if (request.args) keep_later_members(*request.args);
    } catch (...) {
      reply(fail(platform::stopped_unexpectedly_text(def->name)));
      return true;
    }
    run_and_answer(*def, CallContext{def->name, request.args, app}, reply);
    return true;
  }
  try {
    if (request.args) keep_later_members(*request.args);
    // The task takes a copy: should the hand-over fail, the reply is still here.
    spawn_command_task([def, &app, args = std::move(request.args), reply] {
      run_and_answer(*def, CallContext{def->name, args, app}, reply);
    });
  } catch (...) {
    reply(fail(platform::stopped_unexpectedly_text(def->name)));
  }
  return true;
}

}  // namespace commands
