#pragma once
// runtime::Core: the whole user state of the running launcher in one value.
// It exists once per process behind one mutex (runtime::Store); every part
// is read and changed only while that lock is held. The document parts keep
// the path of their file, so later saves write to the same place.
//
// The documents themselves are held by pointer (runtime::Shared): a reader
// such as the snapshot takes the pointers under the lock and reads them
// outside it, while a change under the lock replaces a document, or edits a
// copy of its own whenever a reader still holds the current one.
//
// Every part that changes after loading is a Shared, Versioned or
// Restorable part (the paths never change; the progress check's read cache
// is right whatever it holds), so a holder of the lock that leaves by an
// exception leaves the Core as it found it: its guard puts back what it
// changed, and the next command finds the Core whole (runtime/store.hpp).
// A part added here keeps to that.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "downloads/download_queue_state.hpp"
#include "hub/community_session.hpp"
#include "launching/tracked_process.hpp"
#include "library/local_library.hpp"
#include "notifications/notification_state.hpp"
#include "preferences/preferences_loading.hpp"
#include "preparation/preparation_job.hpp"
#include "preparation/preparation_status_item.hpp"
#include "progress/automatic_progress_state.hpp"
#include "releases/release_cache.hpp"
#include "runtime/restorable.hpp"
#include "runtime/versioned.hpp"

namespace core {

// Work on one game's files that runs without the Core lock.
// (`removal`: the files of versions the library keeps no more are taken
// away; it goes on beside the other two, which reach only the current
// version or wait for it.)
enum class FileWork { verification, uninstall, removal };

}  // namespace core

namespace runtime {

struct Core {
  static constexpr bool restored_by_parts = true;

  notifications::NotificationState notifications;       // notifications-v1.json
  progress::AutomaticProgressState automatic_progress;  // automatic-progress-v1.json
  std::filesystem::path data_folder;                    // never changes
  library::LocalLibrary library;                        // library-v1.json
  preferences::PreferencesState preferences;            // preferences-v1.json
  releases::ReleaseCache releases;                      // releases-v1.json
  downloads::DownloadQueue downloads;                   // downloads-v1.json
  // The last background failure shown to the page; replaced, never cleared.
  runtime::Versioned<std::string> warning;
  runtime::Restorable<std::optional<hub::CommunitySession>> community_session;
  // In memory only: empty at every start, keyed by game id.
  // Versioned, as the page sees each of them: a change, or a tick of the
  // seconds they show, takes a new state version.
  runtime::Versioned<std::map<std::string, launching::TrackedProcess>> running_games;
  runtime::Versioned<std::map<std::string, preparation::PreparationJob>> running_preparations;
  runtime::Versioned<std::map<std::string, preparation::PreparationStatusItem>>
      finished_preparations;
  // Games whose files a command hashes or deletes outside the lock; the busy
  // guard refuses them meanwhile (FileWorkMark keeps the record).
  runtime::Versioned<std::map<std::string, core::FileWork>> file_work;
  // Games whose unkept copies are being taken away outside the lock; only
  // what would touch those copies waits meanwhile (FileWorkMark keeps it).
  runtime::Versioned<std::set<std::string>> removals;
  // The version of the notices' sources (notifications::notice_sources_version)
  // the last notification refresh derived from; none before the first.
  runtime::Restorable<std::optional<std::uint64_t>> notices_derived_from_version;
};

}  // namespace runtime
