/*
 * Takes a game's unkept copies through two holds of the Core lock, with the slow file work between
 * them. begin_removal gathers the copies and the mark under the first; take_away deletes without
 * the lock, then settles the library under the second. run_removal_apart picks the thread, and
 * finish_cut_short_removals feeds the same path from the library's records.
 */
#include "installation/copy_removal.hpp"

#include <utility>

#include "installation/copy_bounds.hpp"
#include "installation/unkept_copies.hpp"
#include "library/library_entries.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

// The removal on whatever thread runs it. Nothing it throws goes further:
// the copies then stay marked in the library, and the mark ends as it is
// let go.
void take_away(const runtime::SharedStore<runtime::Core>& store,
               const BegunRemoval& removal) noexcept {
  try {
    const auto settled = take_away_copies(removal.copies, removal.games);
    auto core = store->lock();
    if (!core) return;  // poisoned: every command is refused anyway
    if (auto saved = library::settle_unkept_copies((*core)->library, removal.game_id, settled);
        !saved) {
      (*core)->warning = saved.error();
    }
    // Comes after the settling and in the same hold, even when the save failed: ended earlier, a
    // command could find the game idle before the outcome was recorded.
    removal.mark->end(**core);
  } catch (...) {
  }
}

}  // namespace

std::optional<BegunRemoval> begin_removal(runtime::Core& core,
                                          const runtime::SharedStore<runtime::Core>& store,
                                          std::string_view game_id,
                                          std::vector<library::UnkeptCopy> copies) {
  if (copies.empty() || core.removals.contains(std::string(game_id))) return std::nullopt;
  BegunRemoval removal;
  removal.mark = std::make_shared<core::FileWorkMark>(core, store, std::string(game_id),
                                                      core::FileWork::removal);
  removal.game_id = std::string(game_id);
  removal.copies = std::move(copies);
  removal.games = core.data_folder / "games";
  return removal;
}

void run_removal_apart(const runtime::SharedStore<runtime::Core>& store, BegunRemoval removal,
                       const runtime::StartThread& start) {
  // std::function needs a body that can be copied, so its copies share one removal and with it one
  // mark.
  auto begun = std::make_shared<const BegunRemoval>(std::move(removal));
  const std::function<void()> body = [store, begun] { take_away(store, *begun); };
  // Without a thread the body runs here and takes the Core lock itself, so the caller must not
  // hold it.
  if (!(start ? start(body) : runtime::start_detached(body))) body();
}

void finish_cut_short_removals(const runtime::SharedStore<runtime::Core>& store,
                               const runtime::StartThread& start) {
  // Filled under the lock and started only after its release, as a removal may run on this very
  // thread.
  std::vector<BegunRemoval> begun;
  {
    auto core = store->lock();
    if (!core) return;
    const fs::path games = (*core)->data_folder / "games";
    std::vector<std::string> set_aside;
    for (const auto& [game_id, entry] : *(*core)->library.entries) {
      if (!entry.managed) continue;
      auto copies = copies_being_removed(*entry.managed, games / game_id);
      set_aside.insert(set_aside.end(), copies.set_aside.begin(), copies.set_aside.end());
      if (auto removal = begin_removal(**core, store, game_id, std::move(copies.taken))) {
        begun.push_back(std::move(*removal));
      }
    }
    if (!set_aside.empty()) (*core)->warning = one_warning(set_aside);
  }
  for (auto& removal : begun) run_removal_apart(store, std::move(removal), start);
}

}  // namespace installation
