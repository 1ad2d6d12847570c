#pragma once
// One community chart request from start to end: the selection checked, the
// web service asked (or, offline, the cache), the reply checked and a good
// document kept in the cache, and the failures of an unreachable, throttling
// or failing service answered from the cache instead.
//
// Charts are public: the request carries no session header and no user
// agent, only `Accept: application/json`, and never follows a redirect.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "platform/fs.hpp"
#include "platform/http.hpp"
#include "runtime/result.hpp"

namespace charts {

inline constexpr std::chrono::seconds CHART_REQUEST_TIMEOUT_SECS{25};
inline constexpr std::uint64_t MAX_CHART_RESPONSE_BYTES = 2'000'000;

inline constexpr std::string_view CHART_CONNECTION_INTERRUPTED =
    "The chart connection was interrupted.";

// What a request reaches; tests replace the timeout, the origin or the client.
// True when the reply's head announces a body (Content-Length) longer than
// `limit`, or a length too large to read at all: such a body is never read.
bool declares_more_than(const platform::http::Headers& headers, std::uint64_t limit);

struct ChartService {
  std::string origin;  // the web service's https origin
  std::chrono::milliseconds timeout = CHART_REQUEST_TIMEOUT_SECS;
  std::function<Result<std::unique_ptr<platform::http::Client>>(platform::http::ClientOptions)>
      build_client = platform::http::build_client;
  platform::FileSystem* file_system = &platform::local_file_system();

  ChartService();
};

// The chart reply (`transport` mode "online" or "cached", `cacheWarning`
// when a good document could not be saved), or the failure for the page.
Result<json::Value> fetch_chart(const std::filesystem::path& cache_path, bool offline,
                                std::string_view action, std::string_view kind,
                                std::string_view period, const std::optional<std::string>& snapshot,
                                const ChartService& service = ChartService());

}  // namespace charts
