// libFuzzer entry point for the staging journal: the input is the journal a
// killed installation run left in a game folder, beside its staging folder
// and a file of the user's. The sweep takes away only the regular files the
// journal lists inside the run's folder, never the user's file, a link or
// what a link leads to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "installation/leftover_stagings.hpp"
#include "installation/staging_ledger.hpp"
#include "scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

// The run's folder as a kill left it: two files of the run, a link to the
// user's file and a file the journal may or may not list.
void plant(const fuzz::ScratchFolder& scratch) {
  std::error_code ignored;
  fs::remove_all(scratch / "game", ignored);
  fs::create_directories(scratch / "game" / "stage-7-1" / "data");
  (void)scratch.write("game/stage-7-1/game.exe", "MZ");
  (void)scratch.write("game/stage-7-1/data/level.pak", "pak");
  (void)scratch.write("game/saves.dat", "the user's");
  fs::create_symlink("../saves.dat", scratch / "game" / "stage-7-1" / "saves.dat", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("staging-journal");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto listed = installation::staging_journal_paths(bytes);
  for (const auto& path : listed)
    if (path.empty() || path.front() == '/' || path == ".." || path.starts_with("../") ||
        path.find("/../") != std::string::npos || path.ends_with("/.."))
      fuzz::broken_promise();

  plant(scratch);
  const std::string journal = std::string(installation::STAGING_JOURNAL_PREFIX) + "7-1";
  (void)scratch.write("game/" + journal, bytes);
  (void)installation::remove_leftover_stagings(scratch / "game", {}, nullptr);

  const auto stage = scratch / "game" / "stage-7-1";
  if (!fs::exists(scratch / "game" / "saves.dat")) fuzz::broken_promise();
  // A link is no file of the run: it, and so its folder, stays.
  if (!fs::is_symlink(stage / "saves.dat")) fuzz::broken_promise();
  for (const char* file : {"game.exe", "data/level.pak"})
    if (!fs::exists(stage / file) && !listed.contains(file)) fuzz::broken_promise();
  return 0;
}
