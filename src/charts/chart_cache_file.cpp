/*
 * Saves chart replies to the cache file and answers requests from it. Both paths take the lock
 * first and then load the file, which sorts each document's keys and drops invalid entries. A save
 * puts the new entry in front and writes the trimmed text back; a read filters by kind and period,
 * sorts by day and returns either a list of days or one document. The marker helpers rebuild a
 * reply with one member added.
 */
#include "charts/chart_cache_file.hpp"

#include <algorithm>
#include <system_error>

#include "charts/chart_validation.hpp"
#include "documents/document_store.hpp"
#include "json/key_order.hpp"

namespace charts {

std::mutex CHART_CACHE_LOCK;

namespace {

// The lock, or "The chart cache is busy." when it cannot be taken.
Result<std::unique_lock<std::mutex>> take_cache_lock() {
  // Deferred, so that the locking happens inside the `try` and a `std::system_error` becomes an
  // ordinary failure.
  std::unique_lock lock(CHART_CACHE_LOCK, std::defer_lock);
  try {
    lock.lock();
  } catch (const std::system_error&) {
    return fail(std::string(CHART_CACHE_BUSY));
  }
  return lock;
}

// The view points into `saved`, so it is good only while that entry is neither changed nor
// destroyed. A missing snapshot, a missing key and a value that is not text all give none.
std::optional<std::string_view> snapshot_text(const Saved& saved, std::string_view key) {
  const json::Value* snapshot = chart_member(saved.document, "snapshot");
  const json::Value* member = snapshot ? chart_member(*snapshot, key) : nullptr;
  if (!member || !member->is_string()) return std::nullopt;
  return std::string_view(member->get_ref<const std::string&>());
}

// Run only on an entry whose identity was checked: its snapshot names a kind
// and a period as texts.
bool passes_for_own_selection(const json::Value& document) {
  const json::Value& snapshot = checked_chart_member(document, "snapshot");
  // No snapshot id is passed: the stored document is held only to its own kind and period.
  return validate_chart_reply(document, checked_chart_member(snapshot, "kind").get<std::string>(),
                              checked_chart_member(snapshot, "period").get<std::string>(),
                              std::nullopt)
      .has_value();
}

}  // namespace

Cache load_chart_cache(const std::filesystem::path& path, const platform::FileSystem& fs) {
  auto cache = documents::load_local_document<Cache>(path, MAX_CHART_CACHE_FILE_BYTES, fs);
  if (!cache) return {};
  // A hand-edited file may repeat a key; its later member counts, as it does
  // for the hash, so every check below sees one member per key.
  for (auto& saved : cache->documents)
    if (!json::has_sorted_keys(saved.document))
      saved.document = json::with_sorted_keys(saved.document);
  // Must follow the sorting above, and drops entries without reporting them, so a damaged entry
  // costs only itself.
  keep_valid_entries(*cache, passes_for_own_selection);
  return std::move(*cache);
}

Status save_chart_to_cache(const std::filesystem::path& path, const json::Value& reply,
                           platform::FileSystem& fs) {
  // Held from the load to the write: otherwise two saves could start from the same file and the
  // later write would lose the other's entry.
  const auto lock = TRY(take_cache_lock());
  Cache cache = load_chart_cache(path, fs);
  insert_saved(cache, TRY(make_saved(reply)));
  // May drop entries from the end of `cache` to fit the limit; if even one entry is too large this
  // returns before the file is touched.
  const std::string text = TRY(cache_file_text(cache));
  return documents::save_document_text(path, text, MAX_CHART_CACHE_FILE_BYTES, fs);
}

void sort_charts_by_day(std::vector<Saved>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Saved& a, const Saved& b) {
    const auto day_a = snapshot_text(a, "day");
    const auto day_b = snapshot_text(b, "day");
    // With no day in `b`, `a` goes first only if it has one. Two entries without a day are
    // therefore equal, which keeps the ordering strict as `std::stable_sort` requires.
    if (!day_b) return day_a.has_value();
    return day_a && *day_a > *day_b;
  });
}

bool chart_matches_selection(const Saved& saved, std::string_view kind, std::string_view period) {
  // An absent text compares unequal to every string, even an empty one, so an entry lacking either
  // member never matches.
  return snapshot_text(saved, "kind") == kind && snapshot_text(saved, "period") == period;
}

json::Value list_cached_charts(const std::vector<Saved>& entries) {
  json::Value items = json::Value::array();
  for (const auto& saved : entries) {
    const json::Value* snapshot = chart_member(saved.document, "snapshot");
    json::Value item = json::Value::object();
    for (const std::string_view key : {"day", "id", "publishedAt"}) {  // in key order
      const json::Value* member = snapshot ? chart_member(*snapshot, key) : nullptr;
      json::append_member(item, key, member ? *member : json::Value(nullptr));
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Rebuilds the object in one pass, moving the members across. It relies on `reply` being in key
// order already: adding "cacheWarning" to "available" and "snapshot" puts it between the two.
json::Value with_marker(json::Value reply, std::string_view key, json::Value value) {
  if (reply.is_null()) reply = json::Value::object();
  json::Value out = json::Value::object();
  bool placed = false;
  for (auto& [name, member] : reply.get_ref<json::Object&>()) {
    // Drops the reply's own member of this name, so the key cannot appear twice.
    if (name == key) continue;
    if (!placed && name > key) {
      json::append_member(out, key, std::move(value));
      placed = true;
    }
    json::append_member(out, name, std::move(member));
  }
  // Reached when no other key sorts after `key`, which includes an empty reply.
  if (!placed) json::append_member(out, key, std::move(value));
  return out;
}

json::Value with_transport(json::Value reply, std::string_view mode) {
  json::Value marker = json::Value::object();
  json::append_member(marker, "mode", std::string(mode));
  return with_marker(std::move(reply), "transport", std::move(marker));
}

Result<json::Value> read_chart_from_cache(const std::filesystem::path& path,
                                          std::string_view action, std::string_view kind,
                                          std::string_view period,
                                          const std::optional<std::string>& snapshot,
                                          const platform::FileSystem& fs) {
  const auto lock = TRY(take_cache_lock());
  std::vector<Saved> kept = load_chart_cache(path, fs).documents;
  // Filtering comes before sorting, so the first entry left is the newest day of this selection,
  // not of the whole cache.
  std::erase_if(kept, [&](const Saved& s) { return !chart_matches_selection(s, kind, period); });
  sort_charts_by_day(kept);

  if (action == "history") {
    json::Value history = json::Value::object();
    json::append_member(history, "items", list_cached_charts(kept));
    return with_transport(std::move(history), "cached");
  }
  // Without a snapshot id the predicate accepts the first entry, which the sort made the newest
  // day.
  const auto chosen = std::find_if(kept.begin(), kept.end(), [&](const Saved& s) {
    return !snapshot || snapshot_text(s, "id") == *snapshot;
  });
  if (chosen == kept.end()) return fail(std::string(NO_SAVED_CHART));
  return with_transport(std::move(chosen->document), "cached");
}

}  // namespace charts
