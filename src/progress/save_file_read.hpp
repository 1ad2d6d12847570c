#pragma once
// One matched save file through the checks of a progress pass: its metadata,
// the reader's size rules, the cache, a read that notices a game still
// writing, and the reader. Each refusal is the sentence the page shows.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/fs.hpp"
#include "progress/readers/save_reader.hpp"
#include "progress/save_read_cache.hpp"
#include "runtime/result.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_SAVE_FILE_BYTES = 67'108'864;  // 64 MiB

inline constexpr std::string_view SAVE_FILE_UNAVAILABLE = "Save file is unavailable.";
inline constexpr std::string_view SAVE_NOT_READABLE_KIND =
    "Save is empty, linked, or exceeds the 64 MiB reader limit.";
inline constexpr std::string_view SAVE_SIZE_MISMATCH =
    "This file's size does not match the selected game's save format.";
inline constexpr std::string_view SAVE_OPEN_FAILED = "Could not open this save for reading.";
inline constexpr std::string_view SAVE_READ_FAILED = "Could not read the game save.";
inline constexpr std::string_view SAVE_CHANGED = "Save changed during its progress check.";
inline constexpr std::string_view SAVE_BEING_WRITTEN =
    "The game is updating this save; it will be checked again automatically.";

inline constexpr std::string_view SAVE_NOT_FOR_THIS_GAME =
    "This save does not contain progress for the selected game.";

using SaveReader = std::function<Result<std::vector<ProgressProfile>>(
    std::string_view reader_id, std::span<const std::uint8_t> bytes)>;

// True when a file of `size` bytes can be a save of the reader's format:
// some formats have exact sizes, all others take 1 byte to 64 MiB.
bool accepts_save_size(std::string_view reader_id, std::uint64_t size);

// The cache's record for the file, read anew unless the cached one has the
// same reader, size and modification time; a refusal of the file itself
// (nothing cached then) fails with its sentence. A reader's refusal is a
// record like any other.
Result<const SaveReadRecord*> read_save_file(const platform::FileSystem& files,
                                             const std::filesystem::path& path,
                                             std::string_view reader_id, SaveReadCache& cache,
                                             const SaveReader& reader);

}  // namespace progress
