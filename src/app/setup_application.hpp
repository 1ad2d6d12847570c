#pragma once
// The setup hook: loads the Core from the data folder, runs the start-up
// steps of the other subsystems (the `updates` state, the background
// threads) and registers the Core as the managed state `store`.
#include <filesystem>

#include "commands/application.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace app {

// `files` makes the data folder and sweeps it (see CoreLoadOptions::files).
Status setup_application(commands::Application& app, const std::filesystem::path& data_folder,
                         platform::FileSystem& files = platform::local_file_system());

}  // namespace app
