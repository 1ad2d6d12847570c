#pragma once
// The setup hook: loads the Core from the data folder, runs the start-up
// steps of the other subsystems (the `updates` state, the background
// threads) and registers the Core as the managed state `store`.
#include <filesystem>

#include "commands/application.hpp"
#include "runtime/result.hpp"

namespace app {

Status setup_application(commands::Application& app, const std::filesystem::path& data_folder);

}  // namespace app
