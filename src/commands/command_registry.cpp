#include "commands/command_registry.hpp"

#include "runtime/invariant.hpp"

namespace commands {

CommandTable& CommandTable::global() {
  static CommandTable table;
  return table;
}

void CommandTable::add(CommandDefinition definition) {
  if (find(definition.name)) runtime::fatal("command " + definition.name + " is registered twice");
  commands_.push_back(std::make_unique<CommandDefinition>(std::move(definition)));
}

const CommandDefinition* CommandTable::find(std::string_view name) const {
  for (const auto& c : commands_)
    if (c->name == name) return c.get();
  return nullptr;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& c : commands_) out.push_back(c->name);
  return out;
}

}  // namespace commands
