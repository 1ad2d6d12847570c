// libFuzzer entry point for the community charts' replies: the first byte
// picks the view, kind, period, snapshot and status, the rest is the
// service's body, which a fake client hands to the real request. A
// document the request accepts and keeps must come back from the cache
// offline: the cache's own check never refuses what the reply check passed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charts/chart_request.hpp"
#include "charts/chart_validation.hpp"
#include "reply_client.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("chart-reply");
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string_view action = pick & 1 ? "history" : "document";
  const std::string_view kind = pick & 2 ? "releases" : "interest";
  constexpr std::string_view PERIODS[] = {"7d", "30d", "all", "7d"};
  const std::string_view period = PERIODS[(pick >> 2) & 3];
  std::optional<std::string> snapshot;
  if (pick & 16) snapshot = "00000000-0000-4000-8000-000000000001";
  constexpr long STATUSES[] = {200, 200, 404, 503};
  const long status = STATUSES[(pick >> 5) & 3];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto cache = scratch / "public-charts-v1.json";
  std::filesystem::remove(cache);
  charts::ChartService service;
  service.origin = "https://service.invalid";
  service.build_client =
      [&](platform::http::ClientOptions) -> Result<std::unique_ptr<platform::http::Client>> {
    return std::make_unique<fuzz::ReplyClient>(status, body);
  };
  const auto online = charts::fetch_chart(cache, false, action, kind, period, snapshot, service);
  if (!online) {
    if (online.error().empty()) fuzz::broken_promise();
    return 0;
  }
  if (action != "document") return 0;
  const json::Value* available = charts::chart_member(*online, "available");
  if (!available || *available != json::Value(true) ||
      charts::chart_member(*online, "cacheWarning"))
    return 0;
  const auto cached = charts::fetch_chart(cache, true, action, kind, period, snapshot, service);
  if (!cached) fuzz::broken_promise();
  const json::Value* sent = charts::chart_member(*online, "document");
  const json::Value* kept = charts::chart_member(*cached, "document");
  if (!sent || !kept || *sent != *kept) fuzz::broken_promise();
  return 0;
}
