#pragma once
// Fixtures of the launcher-update tests: an installer that stands in for
// the platform's, and a world of one Core, one `updates` state and a TLS
// fake playing the update feed host (keys and manifests: minisign_keys.hpp).
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "config/application_config.hpp"
#include "launcher_updates/launcher_update_state.hpp"
#include "platform/update_installer.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/minisign_keys.hpp"

namespace test_support {

// Records each install and answers as the test says.
class FakeUpdateInstaller final : public platform::UpdateInstaller {
 public:
  struct Install {
    std::filesystem::path target;
    std::string package;
  };
  Result<std::filesystem::path> running_executable() override;
  Status install(const std::filesystem::path& target, std::string_view package,
                 const std::function<void()>& before_exit) override;
  std::vector<Install> installs() const;

  bool executable_known = true;
  Status outcome = fail("The installer could not start.");
  std::function<void()> during_install;  // runs inside install()

 private:
  mutable std::mutex mutex_;
  std::vector<Install> installs_;
};

class UpdateWorld {
 public:
  UpdateWorld();
  ~UpdateWorld();
  UpdateWorld(const UpdateWorld&) = delete;
  UpdateWorld& operator=(const UpdateWorld&) = delete;

  const std::filesystem::path& folder() const { return folder_; }  // launcher-updates-v1
  std::string read(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  bool exists(std::string_view name) const;

  launcher_updates::LauncherUpdateStatus status() const;  // the stored record
  void set_offline(bool offline);
  // Poisons a lock by leaving it with an exception.
  void poison_core();
  void poison_status();

  // Serves `package` at its rule address and a manifest for it, signed by
  // `keys` with a trusted comment naming `signed_version` (the version when empty).
  void offer(std::string_view version, std::string_view package, std::string signed_version = "");

  // Stages `package` for `version` as a finished download would have.
  void stage(std::string_view version, std::string_view package);

  static const MinisignKeys& keys();

  ScratchFolder scratch;
  commands::SharedCore store;
  config::ApplicationContext context;
  FakeUpdateInstaller installer;
  commands::Application app;
  std::shared_ptr<launcher_updates::LauncherUpdates> updates;
  test_support::FakeServer feed;

 private:
  std::filesystem::path folder_;
};

}  // namespace test_support
