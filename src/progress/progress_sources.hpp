#pragma once
// Binding a save folder to a game, and removing the binding: the journal is
// saved first, and only then does memory change.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/fs.hpp"
#include "progress/automatic_progress_state.hpp"
#include "runtime/result.hpp"

namespace progress {

inline constexpr std::string_view NO_PROGRESS_READER_YET =
    "This game does not have a reviewed progress reader yet.";
inline constexpr std::string_view CHOOSE_READABLE_SAVE_FOLDER =
    "Choose a readable local save folder.";
inline constexpr std::string_view CHOOSE_REGULAR_SAVE_FOLDER =
    "Choose a regular local save folder, rather than a link.";
inline constexpr std::string_view COULD_NOT_RESOLVE_SAVE_FOLDER =
    "Could not resolve this save folder.";

// With a folder: binds its canonical path (a folder itself, not a link;
// links above it are resolved). Without: removes the binding. Either way the
// whole journal is written, also when nothing changed, and a success empties
// the save-read cache so the next pass reads every file afresh. The caller
// holds the Core lock for the whole call, the file write included.
Status set_progress_source(AutomaticProgressState& state, std::string_view game_id,
                           const std::optional<std::filesystem::path>& folder,
                           platform::FileSystem& files = platform::local_file_system());

}  // namespace progress
