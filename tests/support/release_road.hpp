#pragma once
// The install road of a catalogue game against a fake GitHub on loopback:
// the Core as start-up loads it, online, behind the page's commands; a
// release published with one Windows package; the release check, the
// queueing and the scheduler's pass with the real worker and installation.
#include <cstdint>
#include <string>

#include "commands/application.hpp"
#include "downloads/download_queue_document.hpp"
#include "library/installed_version.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_server.hpp"

namespace test_support {

class ReleaseRoad : public QueueCore {
 public:
  // zelda64's repository and the executable its recipe names.
  static inline const std::string REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
  static inline const std::string EXECUTABLE = "Zelda64Recompiled.exe";

  ReleaseRoad();
  // Once no removal of unkept copies runs, so none outlives the folder.
  ~ReleaseRoad();

  // GitHub's latest release becomes `id` (tag "v<id>"), whose one Windows
  // package (asset `id`, with its GitHub digest) is `package`;
  // `asset_members` (",\"key\":value" ...) go into the asset's object.
  void publish_package(std::uint64_t id, const std::string& package,
                       const std::string& asset_members = "");

  // A command's reply JSON, or "!" and its failure text.
  std::string call(const std::string& command, const std::string& arguments);

  // The release check, the queueing of asset `asset_id` and the pass that
  // downloads, extracts and activates it: the job as it ended.
  downloads::Job install_job(std::uint64_t asset_id);

  // zelda64's current installed version (an empty one when there is none).
  library::InstalledVersion current_version();

  commands::Application application;
  FakeServer server;
};

}  // namespace test_support
