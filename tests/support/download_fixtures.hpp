#pragma once
// Download jobs for tests: built from the reviewed release seed so they pass
// the job check, and a job whose package is served by a test fake.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/release_info.hpp"
#include "core/core.hpp"
#include "downloads/download_queue_document.hpp"
#include "runtime/store.hpp"
#include "support/launch_fixtures.hpp"

namespace test_support {

// The first reviewed release of a game with a recipe (with or without a
// dependency), as the release cache holds it.
std::optional<catalogue::ReleaseInfo> reviewed_release(bool with_dependency);

// A `status` job for that release's managed asset, as the queue makes it.
std::optional<downloads::Job> reviewed_job(bool with_dependency, std::string_view status = "downloading");

// The job's package replaced by `bytes`: size and digest follow (the URL
// stays a release download of the game's own repository).
void serve_package(downloads::Job& job, std::string_view bytes);

// A shared test Core on a scratch folder's "data" with online features on.
class QueueCore {
 public:
  QueueCore();
  // Runs `edit` under the Core lock.
  void with(const std::function<void(runtime::Core&)>& edit);
  std::vector<downloads::Job> jobs();

  ScratchFolder scratch;
  runtime::SharedStore<runtime::Core> store;
};

}  // namespace test_support
