#pragma once
// A data folder with every document at its limit: 500 library entries with
// managed installations, 100 download jobs, 200 notices with 4,000 seen ids,
// 100 cached releases and a full preferences document. The snapshot and
// loopback benchmarks read it; `full_data_folder APPDATA` writes it for a
// launcher started with that APPDATA. A smaller library (`games` entries,
// twice as many games' preferences, a fifth as many cached releases, the
// rest unchanged) is its peer where a cost must not grow with the library.
#include <filesystem>

namespace bench {

inline constexpr int FULL_LIBRARY_GAMES = 500;

// Fills `folder` (made when missing); throws std::runtime_error on failure.
void build_full_folder(const std::filesystem::path& folder, int games = FULL_LIBRARY_GAMES);

}  // namespace bench
