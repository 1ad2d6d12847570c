#pragma once
// Building the Core at start-up from the data folder: the composition root
// calls every subsystem's loader in turn.
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/core.hpp"
#include "core/document_files.hpp"
#include "downloads/download_queue_document.hpp"
#include "json/value.hpp"
#include "platform/clock.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace app {

inline constexpr std::string_view COULD_NOT_CREATE_STORAGE = "Could not create local app storage.";

// What loading reads besides the data folder; tests pass their own.
struct CoreLoadOptions {
  const platform::Clock* clock = nullptr;             // the system clock when null
  const json::Value* achievement_registry = nullptr;  // the bundled registry when null
  // The check of each stored download job; validate_download_job when empty.
  std::function<Status(const downloads::Job&)> validate_job;
  // What creates the data folder and sweeps it; the local file system when null.
  platform::FileSystem* files = nullptr;
};

// Checks the embedded installer registry, creates the data folder, then loads
// notifications (damage tolerated: an empty history with its warning),
// automatic progress, library, preferences, the release cache (never fails)
// and the download queue, in this order; the first other failure ends
// loading with its text and nothing but the folder has been written. Then
// refreshes the notifications once (its failure is dropped; the warnings it
// sets stay).
Result<runtime::Core> load_core_documents(std::filesystem::path data_folder,
                                          const CoreLoadOptions& options = {});

// What the setup hook runs: notes whether preferences-v1.json exists,
// clears the documents' temporary names of what killed saves or stray hands
// left (before loading, whose last step may save the notification history),
// loads the Core, and on a first start saves the fresh preferences with
// offline mode switched off; a failed save ends start-up with its text.
// What stays in the way at a temporary name becomes the Core's warning,
// naming the path, and the text of a first-start save it makes fail. Only
// one launcher runs on a data folder by then, so no temporary file is
// another one's save in progress.
Result<runtime::Core> open_core(std::filesystem::path data_folder,
                                const CoreLoadOptions& options = {});

}  // namespace app
