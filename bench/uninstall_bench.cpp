// uninstall_game beside verify_game on the same 3,000-file managed install:
// both hash every file in 64 KiB reads and hold the Core lock throughout,
// and uninstall adds one unlink per unchanged file, so the page waits about
// as long for either (bound: uninstall at most 1.5x verify). Each round of
// either side writes the install afresh (untimed) and times only the verify
// or the uninstall of it; the verify round then takes the install away
// untimed. Neither side flushes: uninstall unlinks, verify only reads.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/load_core_documents.hpp"
#include "app/registration.hpp"
#include "comparison.hpp"
#include "installation/installed_game_files.hpp"
#include "library/library_entries.hpp"
#include "runtime/registry.hpp"
#include "runtime/store.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* GAME = "openmw";
constexpr std::size_t FILES = 3000;

// 300 files in a quick run.
std::size_t file_count() {
  return bench_support::sized<std::size_t>(FILES, 300);
}
constexpr std::size_t FILE_BYTES = 16 * 1024;

std::string executable_bytes() {
  std::string bytes(1024, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[60] = 64;
  bytes.replace(64, 4, std::string("PE\0\0", 4));
  return bytes;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the install and records it as the game's current version.
void install(runtime::Store<runtime::Core>& store, const fs::path& data, int round) {
  library::InstalledVersion version;
  version.root = data / "games" / GAME / ("release-1-" + std::to_string(round));
  version.executable = version.root / "Game.exe";
  version.version = "v1";
  version.digest = std::string(64, 'a');
  const std::string exe = executable_bytes();
  write_bytes(version.executable, exe);
  version.files.push_back({"Game.exe", text::sha256_hex(exe), exe.size()});
  std::mt19937_64 noise{std::uint64_t(round)};
  std::string bytes(FILE_BYTES, '\0');
  for (std::size_t i = 0; i < file_count(); ++i) {
    for (auto& c : bytes) c = char(noise());
    const std::string rel = "data/" + std::to_string(i / 500) + "/" + std::to_string(i) + ".dat";
    write_bytes(version.root / rel, bytes);
    version.files.push_back({rel, text::sha256_hex(bytes), bytes.size()});
  }
  auto core = store.lock();
  if (!core) std::abort();
  if (!library::record_managed_installation((*core)->library, GAME, "OpenMW", version))
    std::abort();
}

}  // namespace

int main() {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("uninstall_bench", [] {
    using namespace bench_support;
    const fs::path data =
        fs::temp_directory_path() / ("dorvo-uninstall-bench-" + std::to_string(::getpid()));
    auto core = app::open_core(data);
    require(core.has_value(), core ? "" : core.error());
    const auto store = runtime::make_shared_store(std::move(*core));
    int round = 0;
    const auto uninstall = [&] {
      install(*store, data, round++);
      return seconds_of([&] {
        require(installation::uninstall_game_files(store, GAME).has_value(),
                "uninstall_game failed");
      });
    };
    const auto verify = [&] {
      install(*store, data, round++);
      const double seconds = seconds_of([&] {
        require(installation::verify_game_blocking(store, GAME).has_value(), "verify_game failed");
      });
      require(installation::uninstall_game_files(store, GAME).has_value(), "uninstall_game failed");
      return seconds;
    };
    Comparison comparison(
        "uninstall_game vs verify_game, " + std::to_string(file_count() + 1) + " files",
        Bound::ratio_at_most(1.5));
    compare(comparison, uninstall, verify);
    fs::remove_all(data);
  });
}
