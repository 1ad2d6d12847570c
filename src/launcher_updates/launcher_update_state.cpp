/*
 * Writes and reads the update status record, hands out the busy flag, and builds the reply to the
 * status command. The status operations pass a small lambda to StatusWrites::change, which locks
 * the record, applies it and moves the state version if a field came out different. The busy flag
 * works on two atomics apart from that lock, so progress can be polled while a check holds it. The
 * blocker probe is called before the status lock is taken, which keeps the lock order.
 */
#include "launcher_updates/launcher_update_state.hpp"

#include <exception>
#include <type_traits>
#include <utility>

#include "documents/unix_millis.hpp"
#include "runtime/state_version.hpp"

namespace launcher_updates {

// The one way into the record for writing: `change` runs on it under its lock
// (UPDATE_STATE_BUSY, and nothing changed, when that lock is poisoned), and a
// change the page can see moves the state version. A change that throws
// leaves the record as it was and the lock whole, so the next check still
// reports; what it threw goes on once the lock is let go.
struct StatusWrites {
  template <class Change>
  static Status change(LauncherUpdates& updates, Change&& change) {
    // Declared outside the block so it outlives the guard: the exception leaves as a value, the
    // guard ends on the ordinary path instead of during unwinding, and the rethrow happens
    // unlocked.
    std::exception_ptr thrown;
    Status result;
    {
      auto guard = updates.status_record.store_.lock();
      if (!guard) return fail(std::string(UPDATE_STATE_BUSY));
      LauncherUpdateStatus& status = **guard;
      try {
        LauncherUpdateStatus before = status;
        try {
          if constexpr (std::is_void_v<std::invoke_result_t<Change&, LauncherUpdateStatus&>>)
            change(status);
          else
            result = change(status);
        } catch (...) {
          status = std::move(before);
          throw;
        }
        // Setting `downloaded` to 500 twice moves the version once. Only a throw is rolled back,
        // so a change that returns a failure must do so before its first write.
        if (status != before) runtime::next_state_version();
      } catch (...) {
        thrown = std::current_exception();
      }
    }
    if (thrown) std::rethrow_exception(thrown);
    return result;
  }
};

namespace {

template <class Change>
void update_status(LauncherUpdates& updates, Change&& change) {
  (void)StatusWrites::change(updates, std::forward<Change>(change));
}

}  // namespace

Result<LauncherUpdateStatus> read_update_status(const LauncherUpdates& updates) {
  return updates.status_record.read([](const LauncherUpdateStatus& s) { return s; });
}

Status record_update_automatic(LauncherUpdates& updates, bool automatic,
                               const std::function<Status()>& save) {
  return StatusWrites::change(updates, [&](LauncherUpdateStatus& s) -> Status {
    // A failed save leaves the lambda before the assignment, so the record compares equal and the
    // version stays put.
    TRY(save());
    s.automatic = automatic;
    return {};
  });
}

std::optional<BusyFlag> BusyFlag::take(LauncherUpdates& updates) {
  bool expected = false;
  // The strong form cannot fail spuriously, so an empty result means that the flag really was
  // held.
  if (!updates.busy.compare_exchange_strong(expected, true)) return std::nullopt;
  return BusyFlag(updates);
}

std::optional<BusyFlag> BusyFlag::take_for_manual(LauncherUpdates& updates) {
  // If press A waits behind an automatic check, it has turned this from false to true; press B
  // then reads true and leaves without touching A's mark.
  if (updates.manual_check_asked.exchange(true)) return std::nullopt;
  for (;;) {
    if (auto flag = take(updates)) {
      flag->manual_ = true;
      return flag;
    }
    // Waking does not hand over the flag: another taker may win it first, so the loop tries again.
    updates.busy.wait(true);
  }
}

// A moved-from flag holds null and releases nothing, so passing the flag on clears it just once.
// The pointer does not own the record, which must outlive the flag.
BusyFlag::~BusyFlag() {
  if (!updates_) return;
  // A press from here on waits for the flag and checks again: this check may
  // already be past its look at the feed.
  if (manual_) updates_->manual_check_asked.store(false);
  updates_->busy.store(false);
  updates_->busy.notify_all();
}

void mark_update_idle(LauncherUpdates& updates) {
  update_status(updates, [](LauncherUpdateStatus& s) { s.status = "idle"; });
}

// The notes of an earlier offer stay until mark_update_current clears them or a new offer replaces
// them.
void mark_update_checking(LauncherUpdates& updates) {
  update_status(updates, [](LauncherUpdateStatus& s) {
    s.status = "checking";
    s.error.reset();
    s.version.reset();
    s.total.reset();
    s.downloaded = 0;
  });
}

void stamp_update_checked_at(LauncherUpdates& updates) {
  const std::uint64_t now = documents::now_unix_millis(*updates.clock);
  update_status(updates, [now](LauncherUpdateStatus& s) { s.checked_at = now; });
}

void mark_update_current(LauncherUpdates& updates) {
  update_status(updates, [](LauncherUpdateStatus& s) {
    s.status = "current";
    s.notes.clear();
  });
}

void mark_update_downloading(LauncherUpdates& updates, const OfferedVersion& offer) {
  update_status(updates, [&](LauncherUpdateStatus& s) {
    s.status = "downloading";
    s.version = offer.version;
    s.notes = offer.notes.value_or("");
  });
}

void set_update_total(LauncherUpdates& updates, std::optional<std::uint64_t> total) {
  update_status(updates, [total](LauncherUpdateStatus& s) { s.total = total; });
}

void set_update_downloaded(LauncherUpdates& updates, std::uint64_t downloaded) {
  update_status(updates, [downloaded](LauncherUpdateStatus& s) { s.downloaded = downloaded; });
}

void mark_update_ready(LauncherUpdates& updates, const OfferedVersion& offer, std::uint64_t size) {
  update_status(updates, [&](LauncherUpdateStatus& s) {
    s.status = "ready";
    s.version = offer.version;
    s.notes = offer.notes.value_or("");
    s.downloaded = size;
    s.total = size;
    s.error.reset();
  });
}

void mark_update_installing(LauncherUpdates& updates) {
  update_status(updates, [](LauncherUpdateStatus& s) {
    s.status = "installing";
    s.error.reset();
  });
}

// Changing the status is enough: mark_update_installing left the version, notes and sizes of the
// staged package in place.
void mark_update_not_installed(LauncherUpdates& updates) {
  update_status(updates, [](LauncherUpdateStatus& s) { s.status = "ready"; });
}

// Both pause texts from ensure_update_may_continue carry the prefix and give "paused"; a failure
// of the probe itself, such as "Library busy.", gives "error".
void record_update_failure(LauncherUpdates& updates, std::string_view text) {
  update_status(updates, [text](LauncherUpdateStatus& s) {
    if (text.starts_with(UPDATE_PAUSED_PREFIX)) {
      s.status = "paused";
      s.error.reset();
    } else {
      s.status = "error";
      s.error = std::string(text);
    }
  });
}

// The caller reads the generation before its work and passes it to each call. If it read 3 and the
// counter now holds 4, the work stops, even if the saved settings came out the same.
Status ensure_update_may_continue(LauncherUpdates& updates, std::uint64_t generation) {
  if (updates.settings_generation.load() != generation)
    return fail(std::string(UPDATE_PAUSED_BY_SETTINGS));
  auto probe = TRY(updates.blocker_probe());
  if (probe.offline) return fail(std::string(UPDATE_PAUSED_OFFLINE));
  return {};
}

Result<LauncherUpdateStatus> snapshot_launcher_update_status(LauncherUpdates& updates) {
  // The probe locks the Core, so it runs before the status lock is taken.
  auto probe = TRY(updates.blocker_probe());
  LauncherUpdateStatus copy = TRY(read_update_status(updates));
  // These fields go into the copy only, so a blocker that comes or goes does not move the state
  // version. Likewise a record at "checking" keeps that status while the reply says "offline".
  copy.restart_blocked = std::move(probe.blocker);
  copy.offline = probe.offline;
  if (copy.offline && copy.status != "installing" && copy.status != "ready")
    copy.status = "offline";
  return copy;
}

}  // namespace launcher_updates
