#include "launcher_updates/update_check.hpp"

#include "commands/command_tasks.hpp"
#include "launcher_updates/update_download.hpp"
#include "launcher_updates/update_storage.hpp"

namespace launcher_updates {
namespace {

OfferedVersion offer_of(const FeedUpdate& update) {
  return {update.version_text, update.notes};
}

// Whether a check nobody asked for may contact the feed.
bool automatic_allowed(LauncherUpdates& updates) {
  return updates.status_record.read([](const LauncherUpdateStatus& s) { return s.automatic; })
      .value_or(false);
}

// What a check that threw ends with: the download's interruption once it
// downloads, before that the text of a check that could not be made. The
// running launcher is untouched either way, and a retry starts afresh.
std::string_view interrupted_text(const LauncherUpdates& updates) {
  const auto downloading = updates.status_record.read(
      [](const LauncherUpdateStatus& s) { return s.status == "downloading"; });
  return downloading && *downloading ? UPDATE_DOWNLOAD_INTERRUPTED : CANNOT_CHECK_RELEASES;
}

}  // namespace

Result<std::optional<StagedUpdate>> recover_staged_update(
    const UpdaterSource& app, const std::shared_ptr<LauncherUpdates>& updates) {
  return load_staged_update(updates->folder, app);
}

void run_launcher_update_check(UpdaterSource app, std::shared_ptr<LauncherUpdates> updates,
                               bool manual) {
  auto busy = manual ? BusyFlag::take_for_manual(*updates) : BusyFlag::take(*updates);
  if (!busy) return;
  // The root of a check, whichever thread runs it: what throws on its way
  // ends the check failed, and the busy flag goes back.
  try {
    const bool allowed = manual || automatic_allowed(*updates);
    if (auto done = check_and_download_launcher_update(app, updates, allowed); !done)
      record_update_failure(*updates, done.error());
  } catch (...) {
    try {
      record_update_failure(*updates, interrupted_text(*updates));
    } catch (...) {
      // The record stays as the check left it; the next check writes it.
    }
  }
}

Status check_and_download_launcher_update(const UpdaterSource& app,
                                          const std::shared_ptr<LauncherUpdates>& updates,
                                          bool allowed) {
  using Recovered = std::optional<StagedUpdate>;
  // The load's own failure is kept apart from an interrupted task.
  const auto recovered = TRY(commands::run_blocking<Result<Recovered>>(
      [&app, updates]() -> Result<Result<Recovered>> {
        return Result<Result<Recovered>>(std::in_place, recover_staged_update(app, updates));
      },
      UPDATE_RECOVERY_INTERRUPTED));
  if (recovered && *recovered) {
    const auto& staged = **recovered;
    mark_update_ready(*updates, offer_of(staged.update), staged.package.size());
    return {};
  }
  // A staged update that failed its re-verification is dropped and replaced
  // by whatever the feed offers now.
  if (!recovered) TRY(remove_staged_update_files(updates->folder));

  if (!allowed) {
    mark_update_idle(*updates);
    return {};
  }
  const std::uint64_t generation = updates->settings_generation.load();
  TRY(ensure_update_may_continue(*updates, generation));
  mark_update_checking(*updates);

  auto updater = Updater::build(app, updates->http.feed_request);
  if (!updater) return fail(std::string(UPDATER_UNAVAILABLE));
  auto offered = updater->check();
  if (!offered) return fail(std::string(CANNOT_CHECK_RELEASES));
  TRY(ensure_update_may_continue(*updates, generation));
  stamp_update_checked_at(*updates);
  if (!*offered) {
    mark_update_current(*updates);
    return {};
  }
  const FeedUpdate update = std::move(**offered);
  TRY(check_update_package(update));
  mark_update_downloading(*updates, offer_of(update));

  return TRY(commands::run_blocking<Status>(
      [&updater, &update, updates, generation]() -> Result<Status> {
        return Result<Status>(std::in_place,
                              download_launcher_update(*updater, update, *updates, generation));
      },
      UPDATE_DOWNLOAD_INTERRUPTED));
}

}  // namespace launcher_updates
