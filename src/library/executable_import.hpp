#pragma once
// Adding a library entry for an executable the user picked: a custom game, a
// local copy of a catalogue game, or the re-import that accepts a changed
// executable. The caller holds the Core lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "library/local_library.hpp"
#include "runtime/result.hpp"

namespace library {

inline constexpr std::size_t MAX_GAME_TITLE_CHARS = 120;

// "custom-" followed by the time in milliseconds.
std::string make_custom_game_id(std::uint64_t now_ms);

// The id of a new custom game: make_custom_game_id(now_ms), or of the next
// millisecond that names no entry yet, so that two imports in one
// millisecond never replace each other. Decided under the Core lock, in the
// same hold that stores the entry.
std::string free_custom_game_id(const LocalLibrary& library, std::uint64_t now_ms);

// Checks id and title, inspects the executable (refusing the launcher's own
// program), and stores the entry; the existing entry's addedAt (unless 0),
// arguments and version label are kept, its working folder and managed
// installation are not. `own_executable` is the launcher's program (none:
// the check is skipped).
Result<Entry> import_local_executable(LocalLibrary& library, std::string_view game_id,
                                      std::string_view title, const std::filesystem::path& path,
                                      std::uint64_t now_ms,
                                      const std::optional<std::filesystem::path>& own_executable);

// The running launcher's own program, resolved (/proc/self/exe); none when
// it cannot be found.
std::optional<std::filesystem::path> own_executable_path();

}  // namespace library
