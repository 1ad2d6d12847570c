#include "core/busy_guard.hpp"

#include <utility>
#include <vector>

#include "runtime/invariant.hpp"
#include "runtime/registry.hpp"
#include "runtime/undo_log.hpp"

namespace core {

Status ensure_game_idle(const runtime::Core& core, std::string_view game_id) {
  const std::string id(game_id);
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
        return fail(std::string(REMOVAL_RUNNING));
    }
  }
  return {};
}

FileWorkMark::FileWorkMark(runtime::Core& core, runtime::SharedStore<runtime::Core> store,
                           std::string game_id, FileWork work)
    : store_(std::move(store)), game_id_(std::move(game_id)) {
  runtime::verify(core.file_work.edit().emplace(game_id_, work).second,
                  "file work begun on a busy game");
}

FileWorkMark::~FileWorkMark() {
  if (*ended_) return;
  if (auto core = store_->lock()) (*core)->file_work.edit().erase(game_id_);
}

void FileWorkMark::end(runtime::Core& core) {
  runtime::UndoLog::also_undo(&core.file_work, [ended = ended_]() noexcept { *ended = false; });
  core.file_work.edit().erase(game_id_);
  *ended_ = true;
}

}  // namespace core
