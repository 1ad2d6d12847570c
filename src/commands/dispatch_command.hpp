#pragma once
// The single entry for the page's commands.
#include "commands/application.hpp"
#include "platform/host.hpp"

namespace commands {

// Runs the command the request names: a synchronous one answers before this
// returns, an asynchronous one is handed to a task that answers when its
// body ends. False (and no answer) when no command has that exact name.
bool dispatch_command(Application& app, platform::PageRequest request, platform::PageReply reply);

// "Command <name> not found"
std::string command_not_found_text(std::string_view name);

}  // namespace commands
