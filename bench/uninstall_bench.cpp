// uninstall_game beside verify_game on the same 3,000-file managed install:
// both hash every file in 64 KiB reads and hold the Core lock throughout,
// and uninstall adds one unlink per unchanged file, so the page waits about
// as long for either (target: uninstall at most 1.5x verify). Each round
// writes the install afresh and times one verify and one uninstall of it;
// the median of the per-round ratios is printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/load_core_documents.hpp"
#include "installation/installed_game_files.hpp"
#include "library/library_entries.hpp"
#include "runtime/store.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* GAME = "openmw";
constexpr std::size_t FILES = 3000;
constexpr std::size_t FILE_BYTES = 16 * 1024;
constexpr int ROUNDS = 9;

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
  version.files.push_back({"Game.exe", runtime::sha256_hex(exe), exe.size()});
  std::mt19937_64 noise{std::uint64_t(round)};
  std::string bytes(FILE_BYTES, '\0');
  for (std::size_t i = 0; i < FILES; ++i) {
    for (auto& c : bytes) c = char(noise());
    const std::string rel = "data/" + std::to_string(i / 500) + "/" + std::to_string(i) + ".dat";
    write_bytes(version.root / rel, bytes);
    version.files.push_back({rel, runtime::sha256_hex(bytes), bytes.size()});
  }
  auto core = store.lock();
  if (!core) std::abort();
  if (!library::record_managed_installation((*core)->library, GAME, "OpenMW", version))
    std::abort();
}

double seconds_of(const auto& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const fs::path data =
      fs::temp_directory_path() / ("dorvo-uninstall-bench-" + std::to_string(::getpid()));
  auto core = runtime::open_core(data);
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  const auto store = runtime::make_shared_store(std::move(*core));
  std::vector<double> verify, uninstall, ratios;
  for (int round = 0; round < ROUNDS; ++round) {
    install(*store, data, round);
    double v = 0, u = 0;
    const auto run_verify = [&] {
      v = seconds_of([&] {
        if (!library::verify_game_blocking(store, GAME)) std::abort();
      });
    };
    const auto run_uninstall = [&] {
      u = seconds_of([&] {
        if (!library::uninstall_game_files(store, GAME)) std::abort();
      });
    };
    // The install was just written, so both find its files in the cache;
    // uninstall takes them away, so verify goes first in each pair.
    run_verify();
    run_uninstall();
    verify.push_back(v);
    uninstall.push_back(u);
    ratios.push_back(u / v);
  }
  fs::remove_all(data);
  std::printf("verify_game     %d rounds of %zu files: median %.1f ms\n", ROUNDS, FILES + 1,
              median(verify) * 1000);
  std::printf("uninstall_game  %d rounds of %zu files: median %.1f ms\n", ROUNDS, FILES + 1,
              median(uninstall) * 1000);
  std::printf("uninstall_game / verify_game = %.2fx median of interleaved pairs (target 1.5x)\n",
              median(ratios));
  return 0;
}
