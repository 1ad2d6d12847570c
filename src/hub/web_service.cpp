/*
 * Keeps the process-wide settings behind a mutex and performs single HTTP exchanges. An exchange
 * takes its address and timeout from the request and does not read the settings, so callers must
 * copy them in beforehand. The request's own callback sets the body's limit once the headers are
 * known.
 */
#include "hub/web_service.hpp"

#include <mutex>

#include "config/application_config.hpp"

namespace hub {
namespace {

std::mutex settings_mutex;
WebServiceSettings current_settings{std::string(config::WEB_SERVICE_ORIGIN)};

}  // namespace

// The copy is made under the lock, so a later change does not touch a request already being
// prepared.
WebServiceSettings web_service_settings() {
  std::lock_guard lock(settings_mutex);
  return current_settings;
}

void set_web_service_settings(WebServiceSettings settings) {
  std::lock_guard lock(settings_mutex);
  current_settings = std::move(settings);
}

std::expected<WebReply, WebFailure> exchange(const WebRequest& request) {
  using platform::http::BodyEnd;
  platform::http::ClientOptions options;
  options.user_agent = std::string(WEB_SERVICE_USER_AGENT);
  options.connect_timeout = request.timeout;
  options.request_timeout = request.timeout;
  auto client = platform::http::build_client(std::move(options));
  if (!client) return std::unexpected(WebFailure::no_client);

  platform::http::Request http;
  http.method = request.method;
  http.url = request.url;
  if (request.json_body) {
    // Named, so libcurl's form content type is never sent.
    http.headers.emplace_back("Content-Type", "application/json");
    http.body = *request.json_body;
  }
  if (request.session_token) http.headers.emplace_back(SESSION_HEADER, *request.session_token);

  bool refused = false;
  platform::http::CappedBody body(0);
  // The callback writes to `refused` and `body`, which therefore have to outlive send. It calls
  // body_limit without testing it, so every request must carry one: calling an empty std::function
  // throws.
  http.on_headers = [&](long status, const platform::http::Headers& headers) {
    const auto limit = request.body_limit(status, headers);
    refused = !limit;
    if (limit) body.limit = *limit;
    return !refused;  // a refused reply is stopped before its first body byte
  };
  auto response = (*client)->send(http, platform::http::capped_sink(body));
  if (!response) return std::unexpected(WebFailure::no_reply);
  if (refused) return std::unexpected(WebFailure::refused);
  // Tested before body_end, so a body that is both over its limit and incomplete is reported as
  // too large.
  if (body.over_limit()) return std::unexpected(WebFailure::too_large);
  if (response->body_end != BodyEnd::complete) return std::unexpected(WebFailure::unreadable);
  return WebReply{response->status, std::move(body.bytes)};
}

}  // namespace hub
