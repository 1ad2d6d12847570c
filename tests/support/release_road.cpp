/*
 * Takes a game from a published release to an installed version, using the application's commands
 * and a local fake server. The constructor loads the Core, shares its store with the application
 * and points the GitHub hosts at the server. publish_package sets the replies that install_job's
 * check and download then meet, so it has to be called first. The routing is set through a free
 * function, not on this object, and holds until the destructor resets it.
 */
#include "support/release_road.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/load_core_documents.hpp"
#include "commands/core_state.hpp"
#include "downloads/download_scheduler.hpp"
#include "library/library_entries.hpp"
#include "platform/http.hpp"
#include "support/command_calls.hpp"
#include "support/core_waits.hpp"
#include "support/test_ca.hpp"
#include "text/sha256.hpp"

namespace test_support {

ReleaseRoad::ReleaseRoad()
    : application({.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr}) {
  // The Core as start-up loads it, notification history and release cache
  // included.
  auto loaded = app::load_core_documents(scratch / "data");
  // EXPECT_TRUE records the failure but doesn't leave the constructor, hence the second test of
  // loaded before it is moved from.
  EXPECT_TRUE(loaded) << loaded.error();
  if (loaded) store = runtime::make_shared_store(std::move(*loaded));
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = false; });
  application.states().put(commands::STORE_STATE, store);
  platform::http::Routing routing;
  routing.connect_to = server.connect_to({"api.github.com", "github.com"});
  routing.extra_ca_file = test_ca().ca_cert.string();
  platform::http::set_routing(routing);
}

ReleaseRoad::~ReleaseRoad() {
  (void)wait_for_removals(store);
  // The server member is destroyed only after this body, so the routing is gone before the server
  // is.
  platform::http::set_routing({});
}

// With id 7 the tag is "v7" and the package "Zelda64Recompiled-v7-Windows.zip". asset_members
// lands right after the digest's closing quote, so it must start with a comma unless it is empty.
void ReleaseRoad::publish_package(std::uint64_t id, const std::string& package_bytes,
                                  const std::string& asset_members) {
  const std::string& repository = REPOSITORY;
  const std::string tag = "v" + std::to_string(id);
  const std::string name = "Zelda64Recompiled-" + tag + "-Windows.zip";
  const std::string download = "/" + repository + "/releases/download/" + tag + "/" + name;
  // Shared with the route's handler, which still needs the bytes after this call has returned.
  auto package = std::make_shared<std::string>(package_bytes);
  const std::string release =
      R"({"id":)" + std::to_string(id) + R"(,"tag_name":")" + tag + R"(","name":")" + tag +
      R"(","body":"","html_url":"https://github.com/)" + repository + "/releases/tag/" + tag +
      R"(","published_at":"2026-12-01T00:00:00Z","draft":false,"assets":[{"id":)" +
      std::to_string(id) + R"(,"name":")" + name + R"(","size":)" +
      std::to_string(package->size()) + R"(,"browser_download_url":"https://github.com)" +
      download + R"(","digest":"sha256:)" + text::sha256_hex(*package) + "\"" + asset_members +
      "}]}";
  // Drops the routes of an earlier release, so only the newest one is served.
  server.clear_routes();
  server.route("GET", "/repos/" + repository + "/releases/latest", Reply::json(release));
  server.route("GET", download, [package](const RecordedRequest& request) {
    return Reply::file(request, *package);
  });
}

std::string ReleaseRoad::call(const std::string& command, const std::string& arguments) {
  return call_command(application, command, arguments);
}

// Pass the id given to publish_package, which is the asset's id as well as the release's. A failed
// step is recorded and the later ones still run.
downloads::Job ReleaseRoad::install_job(std::uint64_t asset_id) {
  const std::string checked = call("check_release", R"({"gameId":"zelda64"})");
  EXPECT_FALSE(checked.starts_with("!")) << checked;
  const std::string job =
      call("queue_install", R"({"gameId":"zelda64","assetId":)" + std::to_string(asset_id) + "}");
  EXPECT_FALSE(job.starts_with("!")) << job;
  EXPECT_TRUE(downloads::run_scheduler_pass(store, downloads::production_download_services()));
  const auto all = jobs();
  // Takes the last job in the list as the one just queued.
  return all.empty() ? downloads::Job{} : all.back();
}

// entry points into the locked library, so the version is copied out before the lock is released.
library::InstalledVersion ReleaseRoad::current_version() {
  auto core = store->lock();
  const auto* entry = library::find_library_entry((*core)->library, "zelda64");
  return entry && entry->managed ? entry->managed->current : library::InstalledVersion{};
}

}  // namespace test_support
