/*
 * Builds launcher-update state over a scratch data folder, with requests for the feed host routed
 * to a local fake and installs recorded in memory. A test publishes a version with offer or plants
 * a finished download with stage, then works through app or updates. Both methods sign with the
 * key pair whose public half the constructor puts in the configuration. set_offline and the poison
 * methods act on the same store and status record that app holds.
 */
#include "support/launcher_update_fixtures.hpp"
#include "support/no_route_out.hpp"

#include <cstdlib>
#include <stdexcept>

#include "assets/asset_table.hpp"
#include "core/core.hpp"
#include "launcher_updates/restart_blockers.hpp"
#include "launcher_updates/update_records.hpp"
#include "launcher_updates/update_storage.hpp"
#include "platform/http.hpp"
#include "support/test_ca.hpp"
#include "text/base64.hpp"
#include "text/sha256.hpp"

namespace test_support {
Result<std::filesystem::path> FakeUpdateInstaller::running_executable() {
  if (!executable_known) return fail("The running executable was deleted.");
  return std::filesystem::path("/opt/lanternoak-testers/lanternoak-testers");
}

Status FakeUpdateInstaller::install(const std::filesystem::path& target, std::string_view package,
                                    const std::function<void()>&) {
  {
    // The lock covers only the recording, so during_install can call installs() without
    // deadlocking. A call is recorded even when outcome is a failure.
    std::lock_guard lock(mutex_);
    installs_.push_back({target, std::string(package)});
  }
  if (during_install) during_install();
  return outcome;
}

std::vector<FakeUpdateInstaller::Install> FakeUpdateInstaller::installs() const {
  std::lock_guard lock(mutex_);
  return installs_;
}

const MinisignKeys& UpdateWorld::keys() {
  // Made on first use and shared by every world in the process, so minisign generates this pair
  // once.
  static const MinisignKeys made;
  return made;
}

UpdateWorld::UpdateWorld()
    : store(runtime::make_shared_store(make_test_core(scratch / "data"))),
      context(config::build_application_context(assets::embedded_assets())),
      app({nullptr, nullptr, nullptr, &context, &installer}),
      folder_(scratch / "data" / "launcher-updates-v1") {
  context.config.plugins["updater"]["pubkey"] = keys().public_key();
  set_offline(false);
  updates = launcher_updates::create_launcher_updates(
      folder_, "0.15.11", launcher_updates::probe_restart_blockers(store));
  app.states().put("updates", updates);
  app.states().put(commands::STORE_STATE, store);
  platform::http::Routing routing;
  routing.connect_to = feed.connect_to({"testers-feed.marrowvista.games"});
  routing.extra_ca_file = test_support::test_ca().ca_cert.string();
  platform::http::set_routing(routing);
}

UpdateWorld::~UpdateWorld() {
  platform::http::set_routing(test_support::no_route_out());
}

std::string UpdateWorld::read(std::string_view name) const {
  return read_file(folder_ / name);
}

void UpdateWorld::write(std::string_view name, std::string_view bytes) const {
  std::filesystem::create_directories(folder_);
  write_file(folder_ / name, bytes);
}

bool UpdateWorld::exists(std::string_view name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing, as does an entry
  // whose status fails for a reason other than absence.
  return std::filesystem::symlink_status(folder_ / name, ec).type() !=
         std::filesystem::file_type::not_found;
}

launcher_updates::LauncherUpdateStatus UpdateWorld::status() const {
  auto status = launcher_updates::read_update_status(*updates);
  if (!status) throw std::runtime_error("the status lock is poisoned");
  return *status;
}

void UpdateWorld::set_offline(bool offline) {
  auto core = store->lock();
  (*core)->preferences.document.edit().settings.offline = offline;
}

void UpdateWorld::poison_core() {
  store->poison();
}

void UpdateWorld::poison_status() {
  // The exception has to leave the callback while the record is being read, since that is what
  // poisons its lock; it is then swallowed here.
  try {
    (void)updates->status_record.read([](const launcher_updates::LauncherUpdateStatus&) -> int {
      throw std::runtime_error("poison");
    });
  } catch (const std::runtime_error&) {
  }
}

void UpdateWorld::offer(std::string_view version, std::string_view package,
                        std::string signed_version) {
  // Passing another signed_version makes manifest and signature disagree: version 0.16.0 with
  // signed_version 0.15.0 offers 0.16.0 under a trusted comment saying version:0.15.0.
  if (signed_version.empty()) signed_version = std::string(version);
  const std::string signature = keys().sign(package, trusted_comment_for(signed_version));
  feed.route("GET", "/testers/latest.json",
             test_support::Reply::json(manifest_text(version, signature)));
  test_support::Reply file;
  file.body = std::string(package);
  file.content_type = "application/octet-stream";
  // This path has to match the one package_address puts in the manifest, or the offered address
  // has no route.
  feed.route("GET",
             "/testers/releases/lanternoak-testers-" + std::string(version) + "-linux-x86_64",
             file);
}

void UpdateWorld::stage(std::string_view version, std::string_view package) {
  const std::string signature = keys().sign(package, trusted_comment_for(version));
  // Digest and size come from the same bytes as package.exe, so a later write() of different bytes
  // makes the two files disagree.
  launcher_updates::Staged staged{json::parse(manifest_text(version, signature)).value(),
                                  text::sha256_hex(package), package.size()};
  write("package.exe", package);
  write("staged.json", launcher_updates::staged_text(staged).value());
}

}  // namespace test_support
