#pragma once
// An uninstall run on its own thread whose deletion waits, inside its first
// removal, until the test lets it go: the test sees the launcher while the
// files are going, without waiting on a time.
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "installation/installed_game_files.hpp"

namespace test_support {

class HeldUninstall {
 public:
  // Starts the uninstall and returns once its deletion is held.
  HeldUninstall(runtime::SharedStore<runtime::Core> store, std::string game_id)
      : released_(go_on_.get_future().share()) {
    installation::EngineFileRemoval held =
        [this, first = true](const auto& version, const auto& library, auto which) mutable {
          if (std::exchange(first, false)) {
            entered_.set_value();
            released_.wait();
          }
          return installation::remove_engine_files(version, library, which);
        };
    thread_ = std::thread(
        [this, store = std::move(store), game_id = std::move(game_id), held = std::move(held)] {
          result_ = installation::uninstall_game_files(store, game_id, held);
        });
    entered_.get_future().wait();
  }
  HeldUninstall(const HeldUninstall&) = delete;
  HeldUninstall& operator=(const HeldUninstall&) = delete;
  ~HeldUninstall() {
    if (thread_.joinable()) finish();
  }

  // Lets the deletion go on and gives the uninstall's answer.
  Result<std::string> finish() {
    go_on_.set_value();
    thread_.join();
    return result_;
  }

 private:
  std::promise<void> entered_;
  std::promise<void> go_on_;
  std::shared_future<void> released_;
  Result<std::string> result_ = fail("not run");
  std::thread thread_;
};

}  // namespace test_support
