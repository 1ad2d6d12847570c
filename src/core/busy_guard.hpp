#pragma once
// The guard of every command that changes, starts or removes a game's files:
// it refuses while the game is being prepared, played, downloaded, or has
// its files hashed or deleted outside the Core lock. The caller holds the
// Core lock; the guard only reads. A subsystem whose own work keeps a game
// busy (the download queue) registers its check from its register function:
//
//   registry.add<core::BusyChecks>(
//       [](const runtime::Core& core, std::string_view game_id) -> Status { ... });
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace core {

inline constexpr std::string_view PREPARATION_RUNNING =
    "Wait for original-data preparation to finish, or cancel it first.";
inline constexpr std::string_view GAME_RUNNING =
    "Close the tracked game before changing its files.";
inline constexpr std::string_view VERIFICATION_RUNNING =
    "Wait for the check of this game's files to finish.";
inline constexpr std::string_view UNINSTALL_RUNNING = "Wait for this game's uninstall to finish.";
inline constexpr std::string_view REMOVAL_RUNNING =
    "Wait for the files of this game's replaced version to be removed.";

// A subsystem's reason to refuse a game: its text while the game is busy.
using BusyCheck = std::function<Status(const runtime::Core&, std::string_view game_id)>;

// The kind of runtime::Registry's list of them.
struct BusyChecks {
  using Entry = BusyCheck;
};

// The guard of what works on the game's current version or on its entry's
// own settings alone (a launch, a verification, a preparation, launch
// options, the working folder). Checked in this order: a running
// preparation, a tracked game process, the registered checks (an active
// download), a verification or an uninstall running. A removal of the
// copies the library keeps no more goes on beside it: it touches only those
// copies' folders.
Status ensure_current_version_idle(const runtime::Core& core, std::string_view game_id);

// The guard of everything else that changes, starts or removes a game's
// files or the versions its entry names: ensure_current_version_idle, then a
// removal of its unkept copies. Such a command would touch the copies being
// removed (an uninstall), or change the versions the removal compares them
// with and records its outcome in (an install, a repair, a rollback, an
// import over the entry, the entry's removal).
Status ensure_game_idle(const runtime::Core& core, std::string_view game_id);

// Records a command's file work on one game for as long as it lives, so the
// busy guard refuses the game while the work runs without the lock (a
// removal in core.removals, beside the other work, the rest in
// core.file_work). Made
// under the lock the caller holds; ended by end() under the caller's lock,
// or else by the destructor under a lock of its own (a poisoned store keeps
// the record, as it refuses every command anyway). An end() whose holder
// leaves by an exception is put back with the record: the destructor then
// ends the work.
class FileWorkMark {
 public:
  FileWorkMark(runtime::Core& core, runtime::SharedStore<runtime::Core> store, std::string game_id,
               FileWork work);
  FileWorkMark(const FileWorkMark&) = delete;
  FileWorkMark& operator=(const FileWorkMark&) = delete;
  ~FileWorkMark();

  void end(runtime::Core& core);

 private:
  runtime::SharedStore<runtime::Core> store_;
  std::string game_id_;
  FileWork work_;
  // Shared with the Core lock's undo of an end().
  std::shared_ptr<bool> ended_ = std::make_shared<bool>(false);
};

}  // namespace core
