/*
 * Builds download jobs from reviewed releases, and a Core for queue tests. reviewed_release()
 * picks the release, reviewed_job() makes a job of it, and serve_package() can then swap in a
 * test's own bytes. QueueCore's methods reach the Core only under the store's lock.
 */
#include "support/download_fixtures.hpp"

#include "catalogue/installer_registry.hpp"
#include "releases/release_cache.hpp"
#include "text/sha256.hpp"

namespace test_support {

std::optional<catalogue::ReleaseInfo> reviewed_release(bool with_dependency) {
  const auto seed = releases::load_release_cache("/nonexistent/releases-v1.json");
  for (const auto& [game_id, release] : seed.releases) {
    const auto* support = catalogue::find_installer_support(game_id);
    const auto* asset = catalogue::find_managed_asset(release);
    // The order counts: `support` is tested before its recipe is read, and the recipe before the
    // next line reads its dependency.
    if (support == nullptr || !support->recipe || asset == nullptr) continue;
    if (support->recipe->dependency.has_value() != with_dependency) continue;
    return release;
  }
  return std::nullopt;
}

std::optional<downloads::Job> reviewed_job(bool with_dependency, std::string_view status) {
  auto release = reviewed_release(with_dependency);
  if (!release) return std::nullopt;
  downloads::Job job;
  job.created_at = 1'700'000'000'000;
  job.game_id = release->game_id;
  job.id = downloads::make_job_id(job.game_id, job.created_at);
  job.title = job.game_id;
  // Copied while `release` is still whole; the next line moves it away.
  job.asset = *catalogue::find_managed_asset(*release);
  job.release = std::move(*release);
  job.status = std::string(status);
  job.speed = 900;
  job.total = catalogue::download_total_bytes(job.asset);
  return job;
}

void serve_package(downloads::Job& job, std::string_view bytes) {
  job.asset.size = bytes.size();
  job.asset.sha256 = text::sha256_hex(bytes);
  job.total = catalogue::download_total_bytes(job.asset);
  // The release carries its own copy of the asset, so it must change too or the job would hold two
  // sizes and digests for one id.
  for (auto& asset : job.release.assets)
    if (asset.id == job.asset.id) asset = job.asset;
}

// `scratch` is declared before `store` and so is ready when this initialiser uses its path.
QueueCore::QueueCore() : store(runtime::make_shared_store(make_test_core(scratch / "data"))) {
  std::filesystem::create_directories(scratch / "data");
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = false; });
}

void QueueCore::with(const std::function<void(runtime::Core&)>& edit) {
  auto core = store->lock();
  edit(**core);
}

std::vector<downloads::Job> QueueCore::jobs() {
  auto core = store->lock();
  // Returns a copy made while the guard is alive, so the caller can read it without the lock.
  return (*core)->downloads.jobs;
}

}  // namespace test_support
