/*
 * Answers one chart request, from the web service or from the cache. The action and selection are
 * checked first, and an offline request then goes straight to the cache. Online, the service is
 * asked, and each failure carries a flag saying whether a saved copy may stand in for it. A reply
 * that arrives is checked according to its action, an available document is saved, and the result
 * is marked as online.
 */
#include "charts/chart_request.hpp"

#include <charconv>

#include "charts/chart_cache_file.hpp"
#include "charts/chart_validation.hpp"
#include "config/application_config.hpp"
#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "platform/url.hpp"

namespace charts {

ChartService::ChartService() : origin(config::WEB_SERVICE_ORIGIN) {}

namespace {

// A failed request, and whether the cache may answer in its place.
struct RequestFailure {
  // Also the final message when the cache was tried and had no answer.
  std::string text;
  bool answer_from_cache = false;
};
using Reply = std::expected<json::Value, RequestFailure>;

// For failures a saved copy must not hide: the text goes to the caller and the cache is not
// consulted.
std::unexpected<RequestFailure> refuse(std::string_view text) {
  return std::unexpected(RequestFailure{std::string(text), false});
}
// For failures of the connection or a struggling service, where an older saved copy is still a
// useful answer.
std::unexpected<RequestFailure> fall_back(std::string_view text) {
  return std::unexpected(RequestFailure{std::string(text), true});
}

constexpr std::string_view RESPONSE_TOO_LARGE = "This chart response exceeds its size limit.";

// A body that is not JSON is the service's fault, not the network's: the
// cache does not answer for it.
std::unexpected<RequestFailure> chart_read_error() {
  return refuse("The chart response could not be read.");
}

std::string chart_address(const ChartService& service, std::string_view action,
                          std::string_view kind, std::string_view period,
                          const std::optional<std::string>& snapshot) {
  // `action` goes into the path unencoded, which relies on `fetch_chart` having limited it to
  // "history" or "document". Kind, period and snapshot are form-encoded, and the snapshot
  // parameter is left out entirely when there is none.
  std::string address = service.origin + "/api/charts/" + std::string(action) + "?" +
                        platform::form_urlencoded({{"kind", kind}, {"period", period}});
  if (snapshot) address += "&" + platform::form_urlencoded({{"snapshot", *snapshot}});
  return address;
}

// The web service's reply, parsed; or why there is none.
Reply request_reply(const ChartService& service, std::string_view action, std::string_view kind,
                    std::string_view period, const std::optional<std::string>& snapshot) {
  const std::string address = chart_address(service, action, kind, period, snapshot);
  if (!platform::parse_url(address)) return refuse("Chart address is invalid.");

  platform::http::ClientOptions options;  // no user agent, no redirect policy
  options.request_timeout = service.timeout;
  auto client = service.build_client(std::move(options));
  if (!client) return fall_back("Could not connect to community charts.");

  platform::http::Request request;
  request.url = address;
  request.headers = {{"Accept", "application/json"}};
  // Records why the callback below stopped the transfer, so that an oversized reply can be told
  // from other endings afterwards.
  bool declared_too_large = false;
  request.on_headers = [&](long status, const platform::http::Headers& headers) {
    if (status < 200 || status > 299) return false;  // its body is never read
    declared_too_large = declares_more_than(headers, MAX_CHART_RESPONSE_BYTES);
    return !declared_too_large;
  };
  // The second size guard: a reply may declare no length, or a wrong one, so the bytes received
  // are limited as well.
  platform::http::CappedBody body(MAX_CHART_RESPONSE_BYTES);
  const auto response = (*client)->send(request, platform::http::capped_sink(body));
  if (!response) return fall_back("Community charts could not be reached.");

  // The status and the declared size are judged before `body_end`, because `on_headers` itself
  // stops the transfer in those cases and the body's ending would not tell the real reason.
  const long status = response->status;
  if (status == 404)
    return refuse("This saved chart is unavailable. Choose the latest published chart.");
  if (status < 200 || status > 299) {
    constexpr std::string_view unavailable = "Community charts are temporarily unavailable.";
    // Too many requests (429) and server errors are treated as passing, so the cache may answer.
    // Another status, such as 403, is reported even if a copy is saved.
    if (status == 429 || (status >= 500 && status <= 599)) return fall_back(unavailable);
    return refuse(unavailable);
  }
  if (declared_too_large) return refuse(RESPONSE_TOO_LARGE);
  if (response->body_end == platform::http::BodyEnd::failed)
    return fall_back("The chart response was interrupted.");
  if (body.over_limit()) return refuse(RESPONSE_TOO_LARGE);

  auto reply = json::parse(body.bytes, json::DuplicateKeys::later_wins);
  if (!reply) return chart_read_error();
  // Passed-through values keep their members in key order.
  return json::with_sorted_keys(*reply);
}

// The checks and the cache's part once the service has answered.
Result<json::Value> accept_reply(const std::filesystem::path& cache_path,
                                 const ChartService& service, std::string_view action,
                                 std::string_view kind, std::string_view period,
                                 const std::optional<std::string>& snapshot, json::Value reply) {
  // A date list is only checked for shape and length and is never saved; offline, the list is
  // built from the saved documents instead.
  if (action == "history") {
    const json::Value* items = chart_member(reply, "items");
    if (!items || !items->is_array() || items->size() > MAX_CHART_HISTORY_ITEMS)
      return fail("The chart date list is unavailable.");
    return with_transport(std::move(reply), "online");
  }
  // Only an object (or null, read as an empty one) can carry the transport marker.
  if (!reply.is_object() && !reply.is_null())
    return fail(std::string(CHART_CONNECTION_INTERRUPTED));
  const json::Value* available = chart_member(reply, "available");
  // Only a document that says it is available is validated and saved. Any other reply goes back to
  // the caller with just the transport marker.
  if (available && *available == json::Value(true)) {
    TRY(validate_chart_reply(reply, kind, period, snapshot));
    // A failed save does not fail the request: the chart is still returned, with the reason under
    // "cacheWarning".
    if (auto saved = save_chart_to_cache(cache_path, reply, *service.file_system); !saved)
      return with_marker(with_transport(std::move(reply), "online"), "cacheWarning",
                         std::move(saved.error()));
  }
  return with_transport(std::move(reply), "online");
}

}  // namespace

// Names are compared as lower-case text. A value that is not wholly digits, such as "12x", is
// ignored here and left to the limit on the received body.
bool declares_more_than(const platform::http::Headers& headers, std::uint64_t limit) {
  for (const auto& [name, value] : headers) {
    if (name != "content-length") continue;
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // A number too big for 64 bits is above every possible limit, so it counts as too large and
    // not as unreadable.
    if (error == std::errc::result_out_of_range) return true;
    if (error == std::errc() && end == value.data() + value.size() && length > limit) return true;
  }
  return false;
}

Result<json::Value> fetch_chart(const std::filesystem::path& cache_path, bool offline,
                                std::string_view action, std::string_view kind,
                                std::string_view period, const std::optional<std::string>& snapshot,
                                const ChartService& service) {
  // Comes before the offline branch, so both sources see only these two actions; the cache reader
  // treats everything but "history" as a document request.
  if (action != "history" && action != "document")
    return fail("Charts support public read-only views.");
  TRY(validate_chart_selection(kind, period, snapshot));
  const auto from_cache = [&] {
    return read_chart_from_cache(cache_path, action, kind, period, snapshot, *service.file_system);
  };
  if (offline) return from_cache();

  auto reply = request_reply(service, action, kind, period, snapshot);
  if (!reply) {
    if (!reply.error().answer_from_cache) return fail(std::move(reply.error().text));
    // If the cache has no answer either, its own error is dropped and the network failure is
    // reported, since that is what the user can act on.
    if (auto cached = from_cache()) return cached;
    return fail(std::move(reply.error().text));
  }
  return accept_reply(cache_path, service, action, kind, period, snapshot, std::move(*reply));
}

}  // namespace charts
