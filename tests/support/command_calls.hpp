#pragma once
// Calls a command through the dispatcher as the page does, and waits for it.
#include <string>
#include <string_view>

#include "commands/application.hpp"

namespace test_support {

// The reply JSON, or "!" followed by the failure text ("!unknown command"
// for a name the dispatcher does not know, "!no answer" after 20 s).
std::string call_command(commands::Application& application, const std::string& command,
                         std::string_view arguments = "{}");

}  // namespace test_support
