// The save scan and the progress pass over 25 games × 3 roots × 1,024
// entries: a scan of every root beside `find -maxdepth 3 -iname …` on the
// same trees, and a pass whose files are all in the save-read cache beside
// one find over every tree, with the share of the pass that holds the Core
// lock. Each pair runs interleaved, on trees warm in the dentry cache;
// neither side writes anything.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comparison.hpp"
#include "core/core.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/progress_check.hpp"
#include "progress/save_folder_scan.hpp"
#include "runtime/store.hpp"
#include "tree_removal.hpp"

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
    for (const auto& p : series["adapter"]["patterns"])
      game.patterns.push_back(p.get<std::string>());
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

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string find_command(const Game& game) {
  std::string command = "find";
  for (const auto& root : game.roots) command += " " + quoted(root);
  command += " -maxdepth 3 \\(";
  for (std::size_t i = 0; i < game.patterns.size(); ++i)
    command += (i ? " -o -iname '" : " -iname '") + game.patterns[i] + "'";
  return command + " \\) -print > /dev/null";
}

void run() {
  const fs::path base =
      fs::temp_directory_path() / ("dorvo-progress-bench-" + std::to_string(::getpid()));
  const auto games = build_trees(base);
  std::size_t matched = 0;

  const auto scan = [&] {
    return bench_support::seconds_of([&] {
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
  };
  // One find per game, as the scan walks one game at a time.
  bench_support::compare(
      {"save scan of every root vs find, one per game", bench_support::Bound::ratio_at_most(1.0)},
      scan, [&] {
        return bench_support::seconds_of([&] {
          for (const auto& game : games)
            bench_support::require(bench_support::shell(find_command(game)), "find failed");
        });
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
  bench_support::compare(
      {"save scan of every root vs one find over all trees", bench_support::Bound::none()}, scan,
      [&] {
        return bench_support::seconds_of(
            [&] { bench_support::require(bench_support::shell(all), "find failed"); });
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
  services.reader =
      [](std::string_view,
         std::span<const std::uint8_t>) -> Result<std::vector<progress::ProgressProfile>> {
    return std::vector<progress::ProgressProfile>{{{"level", 1}}};
  };
  std::chrono::nanoseconds locked{};
  services.lock_time = &locked;
  progress::run_progress_check(store, services);  // fills the cache
  std::size_t cached = (*store->lock())->automatic_progress.save_read_cache.size();
  // The warm pass walks the same trees as the one find and reads nothing
  // (every file is in the cache): the find is its peer. Of each pass, the
  // part spent holding the Core lock.
  std::printf("games %zu, roots %zu, entries per root %d, matches %zu\n", games.size(),
              games.size() * ROOTS_PER_GAME, FOLDERS_PER_ROOT * (FILES_PER_FOLDER + 1), matched);
  std::vector<double> held_share;
  bench_support::compare(
      {"warm progress pass, " + std::to_string(cached) + " cached files vs one find over all trees",
       bench_support::Bound::ratio_at_most(0.1)},
      [&] {
        locked = {};
        const double pass =
            bench_support::seconds_of([&] { progress::run_progress_check(store, services); });
        held_share.push_back(std::chrono::duration<double>(locked).count() / pass);
        return pass;
      },
      [&] {
        return bench_support::seconds_of(
            [&] { bench_support::require(bench_support::shell(all), "find failed"); });
      });
  bench_support::report_samples("of the warm pass in the Core lock (median)", held_share,
                                "x of the pass", 3, "<= 0.05x",
                                bench_support::median(held_share) <= 0.05);
  bench_support::remove_tree(base);
}

}  // namespace

int main() {
  return bench_support::run_guarded("progress scan bench", run);
}
