// The save scan and the progress pass over 25 games × 3 roots × 1,024
// entries: a scan of every root beside `find -maxdepth 3 -iname …` on the
// same trees, and a pass whose files are all in the save-read cache, with
// the time it holds the Core lock.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/progress_check.hpp"
#include "progress/save_folder_scan.hpp"
#include "runtime/store.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ROOTS_PER_GAME = 3;
constexpr int FOLDERS_PER_ROOT = 8;
constexpr int FILES_PER_FOLDER = 127;  // 8 folders + 8 × 127 files = 1,024 entries

struct Game {
  std::string id;
  std::vector<std::string> patterns;
  std::vector<fs::path> roots;
};

// A save file name for the pattern: "*" becomes "1".
std::string name_for(const std::string& pattern) {
  std::string name = pattern;
  if (auto star = name.find('*'); star != std::string::npos) name.replace(star, 1, "1");
  return name;
}

std::vector<Game> build_trees(const fs::path& base) {
  std::vector<Game> games;
  for (const auto& series : progress::bundled_achievement_registry()["series"]) {
    if (!progress::series_has_progress_reader(series)) continue;
    Game game{series["gameId"].get<std::string>(), {}, {}};
    for (const auto& p : series["adapter"]["patterns"]) game.patterns.push_back(p.get<std::string>());
    for (int r = 0; r < ROOTS_PER_GAME; ++r) {
      const fs::path root = base / game.id / ("root" + std::to_string(r));
      for (int f = 0; f < FOLDERS_PER_ROOT; ++f) {
        const fs::path folder = root / ("folder" + std::to_string(f));
        fs::create_directories(folder);
        for (int n = 0; n < FILES_PER_FOLDER; ++n) {
          // One save per folder, the rest other files of the game.
          const std::string name = n == 0 ? name_for(game.patterns[f % game.patterns.size()])
                                          : "data" + std::to_string(n) + ".bin";
          std::ofstream(folder / name) << "x";
        }
      }
      game.roots.push_back(root);
    }
    games.push_back(std::move(game));
  }
  return games;
}

template <class F>
double best_ms(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string find_command(const Game& game) {
  std::string command = "find";
  for (const auto& root : game.roots) command += " " + quoted(root);
  command += " -maxdepth 3 \\(";
  for (std::size_t i = 0; i < game.patterns.size(); ++i)
    command += (i ? " -o -iname '" : " -iname '") + game.patterns[i] + "'";
  return command + " \\) -print > /dev/null";
}

}  // namespace

int main() {
  const fs::path base = fs::temp_directory_path() / ("dorvo-progress-bench-" + std::to_string(::getpid()));
  const auto games = build_trees(base);
  std::size_t matched = 0;

  const double scan_ms = best_ms(5, [&] {
    matched = 0;
    for (const auto& game : games) {
      progress::MatchedFiles found;
      for (const auto& root : game.roots) {
        std::uint64_t visited = 0;
        progress::scan_save_folder(platform::local_file_system(), root, game.patterns, found, 0,
                                   visited);
      }
      matched += found.size();
    }
  });
  // One find per game, as the scan walks one game at a time.
  const double find_ms = best_ms(5, [&] {
    for (const auto& game : games)
      if (std::system(find_command(game).c_str()) != 0) std::abort();
  });
  // And one find over every tree at once (one process start instead of 24).
  std::string all = "find";
  std::vector<std::string> patterns;
  for (const auto& game : games) {
    for (const auto& root : game.roots) all += " " + quoted(root);
    for (const auto& p : game.patterns)
      if (std::ranges::find(patterns, p) == patterns.end()) patterns.push_back(p);
  }
  all += " -maxdepth 3 \\(";
  for (std::size_t i = 0; i < patterns.size(); ++i)
    all += (i ? " -o -iname '" : " -iname '") + patterns[i] + "'";
  all += " \\) -print > /dev/null";
  const double find_once_ms = best_ms(5, [&] {
    if (std::system(all.c_str()) != 0) std::abort();
  });

  // A pass: every game a managed library copy whose working folder and
  // executable folder are two of its trees (default folders, where a game
  // has one, lie under an empty home).
  runtime::Core core;
  core.data_folder = base / "data";
  core.automatic_progress.path = core.data_folder / "automatic-progress-v1.json";
  for (const auto& game : games) {
    library::Entry entry;
    entry.game_id = game.id;
    entry.title = game.id;
    entry.working_directory = game.roots[0];
    entry.executable = game.roots[1] / "Game.exe";
    entry.managed.emplace();
    core.library.entries.edit()[game.id] = entry;
  }
  auto store = runtime::make_shared_store(std::move(core));
  progress::ProgressCheckServices services;
  services.reader = [](std::string_view, std::span<const std::uint8_t>)
      -> Result<std::vector<progress::ProgressProfile>> {
    return std::vector<progress::ProgressProfile>{{{"level", 1}}};
  };
  std::chrono::nanoseconds locked{};
  services.lock_time = &locked;
  progress::run_progress_check(store, services);  // fills the cache
  std::size_t cached = (*store->lock())->automatic_progress.save_read_cache.size();
  double worst_lock_ms = 0;
  const double pass_ms = best_ms(5, [&] {
    locked = {};
    progress::run_progress_check(store, services);
    worst_lock_ms = std::max(worst_lock_ms, std::chrono::duration<double, std::milli>(locked).count());
  });

  std::printf("games %zu, roots %zu, entries per root %d, matches %zu\n", games.size(),
              games.size() * ROOTS_PER_GAME, FOLDERS_PER_ROOT * (FILES_PER_FOLDER + 1), matched);
  std::printf("scan of every root        %8.2f ms\n", scan_ms);
  std::printf("find, one per game        %8.2f ms   ratio %.2f (target <= 1.0)\n", find_ms,
              scan_ms / find_ms);
  std::printf("find, one over all trees  %8.2f ms   ratio %.2f\n", find_once_ms,
              scan_ms / find_once_ms);
  std::printf("warm pass (%zu cached files) %6.2f ms   (target <= 50)\n", cached, pass_ms);
  std::printf("  of it in the Core lock  %8.3f ms   (target < 1)\n", worst_lock_ms);
  fs::remove_all(base);
  return 0;
}
