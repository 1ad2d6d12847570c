#pragma once
// The managed state `updates`: the update folder, the restart-blocker probe,
// the status record the page polls (behind a lock of its own, always taken
// after the Core's and never while taking it), the settings generation and
// the busy flag that keeps checks, downloads and the restart apart.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/record.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace launcher_updates {

inline constexpr std::string_view UPDATE_STATE_BUSY = "Update state is busy.";
inline constexpr std::string_view UPDATE_PAUSED_PREFIX = "Update download paused";
inline constexpr std::string_view UPDATE_PAUSED_BY_SETTINGS =
    "Update download paused. Check again to retry.";
inline constexpr std::string_view UPDATE_PAUSED_OFFLINE =
    "Update download paused in offline mode. Check again when online.";

struct LauncherUpdateStatus {
  std::string channel = "testers";
  std::string current_version;
  std::string status = "idle";
  bool automatic = true;
  std::optional<std::string> version;
  std::string notes;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> checked_at;
  std::optional<std::string> error;
  // Filled only in the copy a status reply carries.
  std::optional<std::string> restart_blocked;
  bool offline = false;

  friend bool operator==(const LauncherUpdateStatus&, const LauncherUpdateStatus&) = default;
};

// What the probe reports: the first thing that blocks a restart, if any,
// and whether offline mode is on.
struct RestartBlockers {
  std::optional<std::string> blocker;
  bool offline = false;
};
using BlockerProbe = std::function<Result<RestartBlockers>()>;

// The HTTP time limits of the feed request and the package download.
struct UpdateHttpLimits {
  std::chrono::milliseconds feed_request{30'000};
  std::chrono::milliseconds package_connect{10'000};
  std::chrono::milliseconds package_request{180'000};
};

// The offer the status names while it downloads or holds a staged package.
struct OfferedVersion {
  std::string version;
  std::optional<std::string> notes;
};

// The status record behind its own lock. Anyone may read it; only the status
// operations below write it, each through the one change that moves the state
// version when the record comes out different, so no write can leave a page
// holding a reply it should have been told is old.
class UpdateStatusRecord {
 public:
  explicit UpdateStatusRecord(LauncherUpdateStatus initial) : store_(std::move(initial)) {}

  // Runs `read` on the record under its lock: what it gives, or
  // UPDATE_STATE_BUSY when the lock is poisoned (and `read` never runs).
  template <class Read>
  auto read(Read&& read) const -> Result<std::invoke_result_t<Read&, const LauncherUpdateStatus&>> {
    auto guard = store_.lock();
    if (!guard) return fail(std::string(UPDATE_STATE_BUSY));
    return std::invoke(read, std::as_const(**guard));
  }

 private:
  friend struct StatusWrites;  // launcher_update_state.cpp's, and no one else's
  mutable runtime::Store<LauncherUpdateStatus> store_;
};

struct LauncherUpdates {
  LauncherUpdates(std::filesystem::path folder, BlockerProbe probe, LauncherUpdateStatus initial)
      : folder(std::move(folder)),
        blocker_probe(std::move(probe)),
        status_record(std::move(initial)) {}

  const std::filesystem::path folder;
  const BlockerProbe blocker_probe;
  UpdateStatusRecord status_record;
  std::atomic<std::uint64_t> settings_generation{0};
  std::atomic<bool> busy{false};
  // A check the user asked for waits for the busy flag or runs; the presses
  // that come meanwhile are answered by it.
  std::atomic<bool> manual_check_asked{false};
  // Stamps `checkedAt`; tests put a fake clock here before any check.
  const platform::Clock* clock = &platform::system_clock();
  UpdateHttpLimits http;
};

// Holds the busy flag while it lives; empty when another holder had it.
class BusyFlag {
 public:
  static std::optional<BusyFlag> take(LauncherUpdates& updates);
  // For a check the user asked for: waits while another check, a download or
  // the restart holds the flag, since the one holding it may be an automatic
  // check that was not allowed to ask the feed. Empty at once when a check the
  // user asked for already waits or runs; that one answers this press too.
  static std::optional<BusyFlag> take_for_manual(LauncherUpdates& updates);
  BusyFlag(BusyFlag&& other) noexcept
      : updates_(std::exchange(other.updates_, nullptr)), manual_(other.manual_) {}
  BusyFlag& operator=(BusyFlag&&) = delete;
  ~BusyFlag();

 private:
  explicit BusyFlag(LauncherUpdates& updates) : updates_(&updates) {}
  LauncherUpdates* updates_;
  bool manual_ = false;
};

// A copy of the status record, or UPDATE_STATE_BUSY when its lock is poisoned.
Result<LauncherUpdateStatus> read_update_status(const LauncherUpdates& updates);

// Status operations: each takes the status lock for its few writes and does
// nothing (dropping what it was given) when that lock is poisoned.
void mark_update_idle(LauncherUpdates& updates);
void mark_update_checking(LauncherUpdates& updates);
void stamp_update_checked_at(LauncherUpdates& updates);
void mark_update_current(LauncherUpdates& updates);
void mark_update_downloading(LauncherUpdates& updates, const OfferedVersion& offer);
void set_update_total(LauncherUpdates& updates, std::optional<std::uint64_t> total);
void set_update_downloaded(LauncherUpdates& updates, std::uint64_t downloaded);
void mark_update_ready(LauncherUpdates& updates, const OfferedVersion& offer, std::uint64_t size);
// The hand-over to the installer: "installing", error cleared.
void mark_update_installing(LauncherUpdates& updates);
// An installer that did not start: the staged update is "ready" again.
void mark_update_not_installed(LauncherUpdates& updates);
// Saves the automatic-check option by `save` (the settings file) and, once it
// is saved, records it. Under the status lock, so saves that cross record
// their options in the order they wrote them; `save`'s failure is the
// result, and the record stays as it was.
Status record_update_automatic(LauncherUpdates& updates, bool automatic,
                               const std::function<Status()>& save);
// A text starting "Update download paused" gives "paused" (error cleared);
// any other gives "error" with the text. Nothing else changes, so a paused
// download still shows how far it came.
void record_update_failure(LauncherUpdates& updates, std::string_view text);

// Whether a check or download may go on: the settings have not been saved
// since `generation` was read, the probe works and offline mode is off.
Status ensure_update_may_continue(LauncherUpdates& updates, std::uint64_t generation);

// The body of `launcher_update_status`: the probe first (its failure, such as
// "Library busy.", is the command's), then a copy of the record with the
// blocker and offline filled in; offline mode shows as "offline" unless a
// package is ready or installing.
Result<LauncherUpdateStatus> snapshot_launcher_update_status(LauncherUpdates& updates);

}  // namespace launcher_updates

template <>
struct json::Record<launcher_updates::LauncherUpdateStatus> {
  using S = launcher_updates::LauncherUpdateStatus;
  static constexpr std::string_view name = "LauncherUpdateStatus";
  static constexpr auto fields = std::make_tuple(
      json::required("channel", &S::channel), json::required("currentVersion", &S::current_version),
      json::required("status", &S::status), json::required("automatic", &S::automatic),
      json::required("version", &S::version), json::required("notes", &S::notes),
      json::required("downloaded", &S::downloaded), json::required("total", &S::total),
      json::required("checkedAt", &S::checked_at), json::required("error", &S::error),
      json::required("restartBlocked", &S::restart_blocked),
      json::required("offline", &S::offline));
};
