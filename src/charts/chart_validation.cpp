/*
 * Checks chart replies layer by layer and stops at the first failure. validate_chart_reply takes
 * the snapshot's id, runs it through the selection check, then checks the document and, if one is
 * present, the earlier document it is compared with. Both documents pass through
 * validate_chart_document, which checks the head before the rows. Lookups go through chart_member,
 * so a missing key or a value of the wrong shape fails a check instead of being dereferenced.
 */
#include "charts/chart_validation.hpp"

#include <algorithm>

#include "config/application_config.hpp"
#include "platform/url.hpp"
#include "releases/github_hosts.hpp"
#include "runtime/invariant.hpp"
#include "text/date_text.hpp"

namespace charts {

const json::Value* chart_member(const json::Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// Call this only after a check such as validate_chart_document has accepted `value`. The reference
// points into `value` and must not outlive it.
const json::Value& checked_chart_member(const json::Value& value, std::string_view key) {
  const json::Value* member = chart_member(value, key);
  runtime::verify(member != nullptr, "a checked chart member is missing");
  return *member;
}

namespace {

const std::string& web_service_host() {
  // Parsed on the first call and kept for later ones; value() relies on the configured origin
  // being a valid URL.
  static const std::string host = platform::parse_url(config::WEB_SERVICE_ORIGIN).value().host;
  return host;
}

// The text at `key`, or none when it is missing or not a text.
std::optional<std::string_view> text_member(const json::Value& value, std::string_view key) {
  const json::Value* member = chart_member(value, key);
  if (!member || !member->is_string()) return std::nullopt;
  // The view points into the JSON value's own string, so it is good only while that value lives
  // unchanged.
  return std::string_view(member->get_ref<const std::string&>());
}

bool text_equals(const json::Value& value, std::string_view key, std::string_view wanted) {
  const auto text = text_member(value, key);
  return text && *text == wanted;
}

// The limit counts bytes, not letters: a title of 300 two-byte UTF-8 letters counts as 600 and
// fails a limit of 500.
bool text_of_length(const json::Value& value, std::string_view key, std::size_t max) {
  const auto text = text_member(value, key);
  return text && !text->empty() && text->size() <= max;
}

bool is_timestamp(const json::Value& value, std::string_view key) {
  const auto text = text_member(value, key);
  return text && text::parse_rfc3339(*text).has_value();
}

bool is_link(const json::Value& value, std::string_view key, bool site_paths) {
  const auto text = text_member(value, key);
  return text && is_service_link(*text, site_paths);
}

bool is_array(const json::Value& value, std::string_view key) {
  const json::Value* member = chart_member(value, key);
  return member && member->is_array();
}

// A JSON integer (never a float, however whole) in 0 to `max`.
bool is_whole_number_up_to(const json::Value* value, std::uint64_t max) {
  if (!value) return false;
  // Unsigned values are read first because those above 2^63 - 1 do not fit the signed read below.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>() <= max;
  if (value->is_number_integer()) {
    const auto signed_value = value->get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into 2^64 - 1.
    return signed_value >= 0 && static_cast<std::uint64_t>(signed_value) <= max;
  }
  return false;
}

// "my-game-2" passes; "My_Game" fails on its capitals and its underscore.
bool is_project_id(std::string_view id) {
  return !id.empty() && id.size() <= 100 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool is_sound_release(const json::Value& release) {
  return is_link(release, "url", false) && is_timestamp(release, "publishedAt") &&
         text_of_length(release, "tag", 800);
}

bool is_sound_row(const json::Value& row, SeenIds& seen) {
  const json::Value* project = chart_member(row, "project");
  if (!project) return false;
  const auto id = text_member(*project, "id");
  if (!id || !is_project_id(*id)) return false;
  // The id is recorded before the rest of the row is checked, so a row refused further down still
  // leaves its id in `seen`.
  if (!seen.emplace(*id).second) return false;
  if (!text_of_length(*project, "title", 500)) return false;
  // Only the type counts here: an empty text passes.
  if (!text_member(*project, "requirements")) return false;
  if (!is_array(*project, "platforms")) return false;
  if (!is_link(*project, "url", true) || !is_link(*project, "thumbnail", true)) return false;
  // A repo that is missing, not a text or empty is accepted; one with text must be a full https
  // link, since site paths are off here.
  if (const auto repo = text_member(*project, "repo");
      repo && !repo->empty() && !is_service_link(*repo, false))
    return false;
  if (!is_whole_number_up_to(chart_member(row, "interest"), MAX_CHART_INTEREST)) return false;
  const json::Value* releases = chart_member(row, "releases");
  // An empty list passes, but a missing one does not.
  if (!releases || !releases->is_array() || releases->size() > MAX_CHART_RELEASES_PER_ROW)
    return false;
  return std::all_of(releases->begin(), releases->end(), is_sound_release);
}

bool is_sound_document_reply(const json::Value& reply, const json::Value& snapshot,
                             std::string_view kind, std::string_view period,
                             const std::optional<std::string>& requested) {
  const json::Value* available = chart_member(reply, "available");
  if (!available || *available != json::Value(true)) return false;
  if (!text_equals(snapshot, "kind", kind) || !text_equals(snapshot, "period", period))
    return false;
  // Without a requested snapshot, whichever id the reply carries is accepted; with one, the reply
  // must be for exactly that id.
  if (requested && !text_equals(snapshot, "id", *requested)) return false;
  const json::Value* document = chart_member(reply, "document");
  // This has to come before the day comparison: it proves that `day` exists, which
  // checked_chart_member below insists on.
  if (!document || !validate_chart_document(*document, kind, period)) return false;
  const json::Value* snapshot_day = chart_member(snapshot, "day");
  if (!snapshot_day || *snapshot_day != checked_chart_member(*document, "day")) return false;
  return is_timestamp(snapshot, "publishedAt");
}

// Both documents must share kind and period, and the earlier day must be strictly smaller:
// "2024-09-30" sorts before "2024-10-01", while equal days fail. The comparison's own day must
// then name the earlier document's day.
bool is_sound_comparison(const json::Value& reply, const json::Value& previous,
                         const json::Value& snapshot, std::string_view kind,
                         std::string_view period) {
  if (!validate_chart_document(previous, kind, period)) return false;
  const auto previous_day = text_member(previous, "day");
  const auto day = text_member(snapshot, "day");
  // Days are compared as texts; the document check made both real, padded days.
  if (!previous_day || !day || !(*previous_day < *day)) return false;
  const json::Value* comparison = chart_member(reply, "comparison");
  const json::Value* comparison_day = comparison ? chart_member(*comparison, "day") : nullptr;
  return comparison_day && *comparison_day == checked_chart_member(previous, "day");
}

}  // namespace

bool is_snapshot_id(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The four dashes split the text into groups of 8, 4, 4, 4 and 12 digits.
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Status validate_chart_selection(std::string_view kind, std::string_view period,
                                const std::optional<std::string>& snapshot) {
  const bool known_kind = kind == "interest" || kind == "releases";
  const bool known_period = period == "7d" || period == "30d" || period == "all";
  // Kind and period are judged first, so their failure text wins when the snapshot id is malformed
  // too.
  if (!known_kind || !known_period) return fail(std::string(CHART_SELECTION_UNSUPPORTED));
  if (snapshot && !is_snapshot_id(*snapshot)) return fail(std::string(CHART_SNAPSHOT_INVALID));
  return {};
}

bool is_service_link(std::string_view text, bool site_paths) {
  // A browser reads "//host/x" as an address on another host, so it gets no pass as a site path
  // and must face the https check. Browsers also treat a backslash as a slash, which would make
  // "/\host" the same thing.
  if (site_paths && text.starts_with('/') && !text.starts_with("//"))
    return text.find('\\') == std::string_view::npos;
  return platform::is_plain_https_url_on(text, {web_service_host(), releases::GITHUB_WEB_HOST});
}

// An empty array passes here; the row count is the document check's concern. Calls that share one
// `seen` also refuse ids repeated between their arrays.
bool validate_chart_rows(const json::Value& rows, SeenIds& seen) {
  if (!rows.is_array()) return false;
  return std::all_of(rows.begin(), rows.end(),
                     [&](const json::Value& row) { return is_sound_row(row, seen); });
}

bool validate_chart_document(const json::Value& document, std::string_view kind,
                             std::string_view period) {
  const json::Value* schema = chart_member(document, "schemaVersion");
  // The type test comes first so that 1.0 is refused, however it compares with 1.
  if (!schema || !schema->is_number_integer() || *schema != 1) return false;
  if (!text_equals(document, "kind", kind) || !text_equals(document, "period", period))
    return false;
  const auto day = text_member(document, "day");
  if (!day || !text::parse_calendar_date(*day)) return false;
  const json::Value* rows = chart_member(document, "rows");
  if (!rows || !rows->is_array() || rows->empty() || rows->size() > MAX_CHART_ROWS) return false;
  const json::Value* window = chart_member(document, "window");
  if (!window || !is_timestamp(*window, "to")) return false;
  // A fresh set for each document, so a project may appear in both the current and the previous
  // one.
  SeenIds seen;
  return validate_chart_rows(*rows, seen);
}

Status validate_chart_reply(const json::Value& reply, std::string_view kind,
                            std::string_view period, const std::optional<std::string>& snapshot) {
  const json::Value* snapshot_record = chart_member(reply, "snapshot");
  const auto id = snapshot_record ? text_member(*snapshot_record, "id") : std::nullopt;
  if (!id) return fail(std::string(CHART_IDENTITY_UNAVAILABLE));
  // A malformed id in the reply fails here with the saved-chart text, before the document is
  // looked at.
  TRY(validate_chart_selection(kind, period, std::string(*id)));
  if (!is_sound_document_reply(reply, *snapshot_record, kind, period, snapshot))
    return fail(std::string(CHART_DOCUMENT_INVALID));
  const json::Value* previous = chart_member(reply, "previousDocument");
  // With no earlier document the reply is complete, and a `comparison` member is not examined.
  if (!previous || previous->is_null()) return {};
  if (!is_sound_comparison(reply, *previous, *snapshot_record, kind, period))
    return fail(std::string(CHART_COMPARISON_INVALID));
  return {};
}

}  // namespace charts
