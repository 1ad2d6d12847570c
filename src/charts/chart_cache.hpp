#pragma once
// The chart cache, `public-charts-v1.json`: offline copies of community chart
// replies, the most recently saved first, each tied to its content by a hash.
// Filling the cache and answering from it: chart_cache_file.hpp.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace charts {

inline constexpr std::size_t MAX_CACHED_CHARTS = 12;
// A decimal four million, not 4 MiB: the limit of the file's pretty text.
inline constexpr std::uint64_t MAX_CHART_CACHE_FILE_BYTES = 4'000'000;

struct Saved {
  std::string hash;  // lower-case hex SHA-256 of the canonical text of `document`
  json::Value document;

  friend bool operator==(const Saved&, const Saved&) = default;
};

struct Cache {
  std::vector<Saved> documents;  // newest first

  friend bool operator==(const Cache&, const Cache&) = default;
};

// The canonical text of a chart document: compact, with every object's
// members in ascending byte order of their keys at every depth.
Result<std::string> canonical_chart_text(const json::Value& document);

// The lower-case hexadecimal SHA-256 of the canonical text; "Chart data is
// unavailable." when the document cannot be encoded.
Result<std::string> chart_document_hash(const json::Value& document);

// The entry for a document: its members ordered by key (as the file keeps
// them) and its hash.
Result<Saved> make_saved(const json::Value& document);

// Whether `hash` equals the recomputed hash character for character (an
// upper-case digest does not match).
bool hash_matches(const Saved& saved);

// The `kind` and `period` of the document's `snapshot` are both strings.
bool has_chart_identity(const Saved& saved);

// Whether the reply passes the chart reply check for the kind and period of
// its own snapshot.
using ReplyCheck = std::function<bool(const json::Value& document)>;

// An entry is valid when its snapshot names a string kind and period, its
// hash matches character for character and `accepts` takes its document.
bool is_valid_entry(const Saved& saved, const ReplyCheck& accepts);

// Keeps the first 12 valid entries, in their order.
void keep_valid_entries(Cache& cache, const ReplyCheck& accepts);

// The `id` member of the document's `snapshot`, or null when there is none
// (two documents without an id count as the same chart).
json::Value snapshot_id(const json::Value& document);

// Puts `saved` first after removing every entry with the same snapshot id,
// and keeps 12.
void insert_saved(Cache& cache, Saved saved);

// The pretty text of the file, every document's members ordered by key: while it exceeds 4,000,000
// bytes and more than one entry remains, the oldest entry is dropped. "Chart encoding failed." when
// it cannot be written; "This chart is too large to save offline." when a single entry is still too
// large.
Result<std::string> cache_file_text(Cache& cache);

}  // namespace charts

template <>
struct json::Record<charts::Saved> {
  static constexpr std::string_view name = "Saved";
  static constexpr auto fields =
      std::make_tuple(json::required("hash", &charts::Saved::hash),
                      json::required("document", &charts::Saved::document));
};

template <>
struct json::Record<charts::Cache> {
  static constexpr std::string_view name = "Cache";
  static constexpr auto fields =
      std::make_tuple(json::required("documents", &charts::Cache::documents));
};
