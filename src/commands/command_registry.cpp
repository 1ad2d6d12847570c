/*
 * Keeps command names unique on entry, which lets the lookup stop at its first match.
 */
#include "commands/command_registry.hpp"

#include <algorithm>

#include "runtime/invariant.hpp"

namespace commands {

// `commands` is searched for the name of `added`, so it must not hold that entry yet.
void Commands::admit(const std::vector<CommandDefinition>& commands,
                     const CommandDefinition& added) {
  if (std::ranges::any_of(commands, [&](const auto& c) { return c.name == added.name; }))
    runtime::fatal("command " + added.name + " is registered twice");
}

// Returns null for an unknown name; callers must test for it.
const CommandDefinition* find_command(std::string_view name) {
  for (const auto& c : runtime::Registry::process().entries<Commands>())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace commands
