#pragma once
// The checks every community chart passes before the page sees it or the
// cache keeps it: the page's selection, a whole document reply, its chart
// documents and their rows, and the links a row may carry.
//
// Replies are dynamic values whose keys the core reads; keys not named here
// pass through unexamined (history items, platforms, the comparison's other
// keys). Values are looked up by key, so they must hold each key once (a
// reply read with later members winning, or a cache entry after sorting).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace charts {

inline constexpr std::size_t MAX_CHART_HISTORY_ITEMS = 30;
inline constexpr std::size_t MAX_CHART_ROWS = 1000;
inline constexpr std::uint64_t MAX_CHART_INTEREST = 9'007'199'254'740'991;  // 2^53 - 1
inline constexpr std::size_t MAX_CHART_RELEASES_PER_ROW = 5;

inline constexpr std::string_view CHART_SELECTION_UNSUPPORTED =
    "Choose a supported chart and period.";
inline constexpr std::string_view CHART_SNAPSHOT_INVALID = "Choose a valid saved chart.";
inline constexpr std::string_view CHART_IDENTITY_UNAVAILABLE = "Chart identity is unavailable.";
inline constexpr std::string_view CHART_DOCUMENT_INVALID =
    "This chart document is invalid. The previous saved chart was kept.";
inline constexpr std::string_view CHART_COMPARISON_INVALID =
    "This chart comparison is invalid. The previous saved chart was kept.";

// 36 characters: lower-case hexadecimal digits with "-" at 8, 13, 18 and 23.
bool is_snapshot_id(std::string_view text);

// Kind "interest" or "releases", period "7d", "30d" or "all", and a snapshot
// id of the right form when one is given.
Status validate_chart_selection(std::string_view kind, std::string_view period,
                                const std::optional<std::string>& snapshot);

// A site path ("/game/x", no backslash, not "//…") when `site_paths` allows
// it, else an https URL without user info or a non-default port on the web
// service's host or GitHub's web host.
bool is_service_link(std::string_view text, bool site_paths);

using SeenIds = std::unordered_set<std::string>;

// Every row sound, in order; each project id is added to `seen` and must not
// be there already.
bool validate_chart_rows(const json::Value& rows, SeenIds& seen);

// Schema 1 of the selection's kind and period, a real day, 1 to 1000 rows, a
// window ending at an RFC 3339 time, and sound rows.
bool validate_chart_document(const json::Value& document, std::string_view kind,
                             std::string_view period);

// The whole check of a document reply; the first failing step's text.
Status validate_chart_reply(const json::Value& reply, std::string_view kind,
                            std::string_view period, const std::optional<std::string>& snapshot);

// The member `key` of `value`, or null when `value` is no object or lacks it.
const json::Value* chart_member(const json::Value& value, std::string_view key);

// The member `key` of `value` that an earlier check found there; its absence
// is a broken invariant.
const json::Value& checked_chart_member(const json::Value& value, std::string_view key);

}  // namespace charts
