#pragma once
// One launcher per data folder. The first launch holds a lock file in the
// folder and listens on a local socket; a second launch with the same
// folder tells the first to bring its window forward and then ends.
// Launches with different data folders run side by side.
#include <filesystem>
#include <functional>
#include <memory>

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
  std::unique_ptr<InstanceGuard> guard;  // none: another launcher runs and was told
};

// Creates the folder when needed. Fails only when the folder or its lock
// file cannot be made.
Result<InstanceClaim> claim_single_instance(const std::filesystem::path& data_folder);

}  // namespace platform
