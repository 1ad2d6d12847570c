#pragma once
// Cover pictures the user chose: prepared into a PNG thumbnail without the
// Core lock, then stored under the lock in the data folder's "covers" folder
// as "<sha256 of the PNG>.png" and named in the game's preferences. The same
// picture gives the same file, so two games can share one.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace runtime {
struct Core;
}

namespace covers {

inline constexpr std::string_view COVERS_FOLDER = "covers";
inline constexpr std::uint64_t MAX_LOCAL_COVER_BYTES = 8'388'608;

// Size check ("Image unavailable.", "Choose an image smaller than 20 MB."),
// read, decode within the limits, fit into 1280 × 720 and encode as PNG.
Result<std::string> prepare_cover_png(const std::filesystem::path& image);

// "<64 lower-case hex digits of the PNG's SHA-256>.png".
std::string cover_file_name(std::string_view png);

// Under the Core lock: the game must be known, the covers folder is made (and
// must not be a link), the file written, and the game's preferences (default
// ones when it has none) get `cover` set to the name.
Status store_cover(runtime::Core& core, std::string_view game_id, std::string_view png,
                   std::uint64_t now);

// Game id → "data:image/png;base64,..." for every game whose cover file can
// be read and is under 8 MiB; the others are left out.
std::map<std::string, std::string> local_cover_images(const runtime::Core& core);

}  // namespace covers
