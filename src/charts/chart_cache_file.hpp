#pragma once
// Filling `public-charts-v1.json` and answering from it. Nothing stays in
// memory: every save and every read loads the whole file anew, revalidates
// each entry, and a save replaces the file atomically through the document
// store, so a failure at any step leaves the file as it was.
//
// CHART_CACHE_LOCK serialises the saves and reads of every thread. It is
// never taken while the Core lock is held. An exception thrown while it is
// held fails only the request that threw: the lock is released on the way
// out and the next request reads the file as usual.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_cache.hpp"
#include "core/document_files.hpp"
#include "json/value.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace charts {

inline constexpr std::string_view CHART_CACHE_FILE = core::CHARTS_FILE;

inline constexpr std::string_view CHART_CACHE_BUSY = "The chart cache is busy.";
inline constexpr std::string_view NO_SAVED_CHART =
    "No saved copy of this chart is available. Connect to the internet to load it first.";

extern std::mutex CHART_CACHE_LOCK;

// The valid entries of the file, at most 12, in file order. A file that
// cannot be read (missing, a link or folder, too large, not a `Cache`) is an
// empty cache. Callers hold CHART_CACHE_LOCK.
Cache load_chart_cache(const std::filesystem::path& path,
                       const platform::FileSystem& fs = platform::local_file_system());

// Adds a reply that passed `validate_chart_reply`, in front, replacing the
// entry of the same snapshot, dropping the oldest entries while the file
// would exceed 4,000,000 bytes.
Status save_chart_to_cache(const std::filesystem::path& path, const json::Value& reply,
                           platform::FileSystem& fs = platform::local_file_system());

// The stored entries of one selection, newest day first (by the text of
// `snapshot.day`; entries without a day text last; equal days keep their
// order, so the later save comes first).
void sort_charts_by_day(std::vector<Saved>& entries);

// True when the entry's snapshot kind and period are these texts.
bool chart_matches_selection(const Saved& saved, std::string_view kind, std::string_view period);

// One {day, id, publishedAt} item per entry (null where the snapshot lacks
// the key), in the entries' order.
json::Value list_cached_charts(const std::vector<Saved>& entries);

// The offline answer of a request whose selection is already valid: for
// "history" the saved days of the selection (possibly none), for "document"
// the saved reply of the snapshot (or of the newest day without one), each
// marked with `transport` mode "cached".
Result<json::Value> read_chart_from_cache(
    const std::filesystem::path& path, std::string_view action, std::string_view kind,
    std::string_view period, const std::optional<std::string>& snapshot,
    const platform::FileSystem& fs = platform::local_file_system());

// `reply` (an object, or null for an empty one) with the member `key` set to
// `value`, replacing any the service sent; the members stay in key order.
json::Value with_marker(json::Value reply, std::string_view key, json::Value value);

// The reply marked with `transport` {"mode": mode} ("online" or "cached").
json::Value with_transport(json::Value reply, std::string_view mode);

}  // namespace charts
