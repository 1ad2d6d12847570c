#pragma once
// One launcher per data folder. The first launch holds a lock file in the
// folder and listens on a local socket; a second launch with the same
// folder finds the lock taken, and may tell the first to bring its window
// forward. Launches with different data folders run side by side.
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace platform {

class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // Starts answering later launches; `on_second_launch` runs on the guard's
  // own thread.
  virtual void listen(std::function<void()> on_second_launch) = 0;
};

struct InstanceClaim {
  std::unique_ptr<InstanceGuard> guard;  // none: another launcher runs on the folder
};

// What a second launch says when it cannot be the one that serves.
inline constexpr std::string_view ALREADY_RUNNING =
    "Dorvo is already running for this data folder.";

// Creates the folder when needed, each new level flushed into its parent
// (FileSystem::create_folders), before anything is made in it. Fails only
// when the folder, its lock file or its socket cannot be made.
Result<InstanceClaim> claim_single_instance(const std::filesystem::path& data_folder,
                                            FileSystem& files = local_file_system());

// Asks the launcher that holds the folder to bring its window forward
// (waiting a few seconds for it to listen); false when it could not be told.
bool hand_over_to_running_instance(const std::filesystem::path& data_folder);

}  // namespace platform
