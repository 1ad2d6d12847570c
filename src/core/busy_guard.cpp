/*
 * Tells whether a game is free for a command by reading the Core's records and the registered
 * checks, and keeps two of those records, file_work and removals, through FileWorkMark. A command
 * should run the guard and construct its mark under one hold of the lock, because the constructor
 * verifies that the game has no such record yet.
 */
#include "core/busy_guard.hpp"

#include <utility>
#include <vector>

#include "runtime/invariant.hpp"
#include "runtime/registry.hpp"
#include "runtime/undo_log.hpp"

namespace core {

Status ensure_current_version_idle(const runtime::Core& core, std::string_view game_id) {
  const std::string id(game_id);
  // The first reason found is returned, so the order decides which message is shown when several
  // apply.
  if (core.running_preparations.contains(id)) return fail(std::string(PREPARATION_RUNNING));
  if (core.running_games.contains(id)) return fail(std::string(GAME_RUNNING));
  for (const auto& check : runtime::Registry::process().entries<BusyChecks>())
    TRY(check(core, game_id));
  if (const auto work = core.file_work.find(id); work != core.file_work.end()) {
    switch (work->second) {
      case FileWork::verification:
        return fail(std::string(VERIFICATION_RUNNING));
      case FileWork::uninstall:
        return fail(std::string(UNINSTALL_RUNNING));
      case FileWork::removal:
        break;  // recorded in core.removals
    }
  }
  return {};
}

Status ensure_game_idle(const runtime::Core& core, std::string_view game_id) {
  TRY(ensure_current_version_idle(core, game_id));
  if (core.removals.contains(std::string(game_id))) return fail(std::string(REMOVAL_RUNNING));
  return {};
}

namespace {

void erase_work(runtime::Core& core, const std::string& game_id, FileWork work) {
  if (work == FileWork::removal) {
    core.removals.edit().erase(game_id);
  } else {
    core.file_work.edit().erase(game_id);
  }
}

}  // namespace

FileWorkMark::FileWorkMark(runtime::Core& core, runtime::SharedStore<runtime::Core> store,
                           std::string game_id, FileWork work)
    : store_(std::move(store)), game_id_(std::move(game_id)), work_(work) {
  const bool begun = work_ == FileWork::removal
                         ? core.removals.edit().insert(game_id_).second
                         : core.file_work.edit().emplace(game_id_, work_).second;
  // `begun` is false when a record already exists. Verification and uninstall share one map keyed
  // by game, so they exclude each other, while a removal has its own set and can stand beside
  // either.
  runtime::verify(begun, "file work begun on a busy game");
}

FileWorkMark::~FileWorkMark() {
  if (*ended_) return;
  if (auto core = store_->lock()) erase_work(**core, game_id_, work_);
}

void FileWorkMark::end(runtime::Core& core) {
  // Has to name the same part that erase_work edits, so the flag is reset along with the record it
  // describes.
  const void* part = work_ == FileWork::removal ? static_cast<const void*>(&core.removals)
                                                : static_cast<const void*>(&core.file_work);
  // The lambda holds its own shared pointer to the flag, so it can run even after this mark is
  // destroyed.
  runtime::UndoLog::also_undo(part, [ended = ended_]() noexcept { *ended = false; });
  erase_work(core, game_id_, work_);
  *ended_ = true;
}

}  // namespace core
