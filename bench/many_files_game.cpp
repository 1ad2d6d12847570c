/*
 * Builds a library entry in memory from made-up values, without creating the paths it lists. Each
 * version's fields follow from its number and the file count, so equal counts give equal entries.
 * The entry's own executable and label come from the current version, number 3.
 */
#include "many_files_game.hpp"

#include <string>

#include "text/sha256.hpp"

namespace bench {

namespace {

library::InstalledVersion version_of(int number, std::size_t files) {
  library::InstalledVersion version;
  const std::string tag = "0.4" + std::to_string(number) + ".0";
  version.root = "/home/player/.local/share/games/openmw/release-" + std::to_string(number);
  version.executable = version.root / "openmw.exe";
  version.version = tag;
  version.release_id = 1000 + number;
  version.asset_id = 2000 + number;
  version.asset_name = "openmw-" + tag + "-win64.zip";
  version.asset_url =
      "https://github.com/OpenMW/openmw/releases/download/" + tag + "/" + version.asset_name;
  version.release_url = "https://github.com/OpenMW/openmw/releases/tag/" + tag;
  version.digest = text::sha256_hex(tag);
  version.integrity_source = "github";
  version.archive_bytes = 900'000'000;
  // Fixed whatever `files` is: 163,840,000 bytes, the sum of the listed sizes only at 40,000
  // files.
  version.bytes = 40'000 * 4096ull;
  version.files.reserve(files);
  for (std::size_t f = 0; f < files; ++f) {
    // Folders hold 500 files each: file 1,250 lands in pack-2.
    const std::string path =
        "data/textures/pack-" + std::to_string(f / 500) + "/texture-" + std::to_string(f) + ".dds";
    // Hashing the tag with the path makes the same path's digest differ between versions.
    version.files.push_back({path, text::sha256_hex(tag + path), 4096});
  }
  return version;
}

}  // namespace

library::Entry many_files_game(std::size_t files) {
  library::Entry entry;
  entry.game_id = "openmw";
  entry.title = "OpenMW";
  library::ManagedInstallation managed{version_of(3, files),
                                       {version_of(2, files), version_of(1, files)}};
  // Read from `managed` before the move below empties it.
  entry.executable = managed.current.executable;
  entry.sha256 = text::sha256_hex("openmw.exe");
  entry.added_at = 1'740'000'000'000;
  entry.version_label = managed.current.version;
  entry.managed = std::move(managed);
  return entry;
}

}  // namespace bench
