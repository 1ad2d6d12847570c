#pragma once
// One exchange with the product's web service, shared by the community
// areas and the collectibles account: a new client per request, a timeout
// for the whole request, no redirect followed (a 3xx is the answer), the
// launcher's user agent, the session header only when a token is given, and
// a reply body read with a bound of limit + 1 bytes.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/http.hpp"

namespace hub {

inline constexpr std::string_view WEB_SERVICE_USER_AGENT = "lanternoak/0.15.11";
inline constexpr std::string_view SESSION_HEADER = "X-Lanternoak-Session";

// Where requests go and how long they may take. The production values are
// compiled in; tests shorten the timeouts.
struct WebServiceSettings {
  std::string origin;
  std::chrono::milliseconds community_timeout{30'000};
  std::chrono::milliseconds collectibles_timeout{25'000};  // COLLECTIBLES_TIMEOUT_SECS
};
WebServiceSettings web_service_settings();
void set_web_service_settings(WebServiceSettings settings);

struct WebRequest {
  std::string method = "GET";  // "GET", "POST" or "PUT"
  std::string url;
  std::optional<std::string> json_body;  // sent as "application/json"
  std::optional<std::string> session_token;
  std::chrono::milliseconds timeout{30'000};
  // Given the final reply's status and headers, before any body byte: the
  // most body bytes to accept, or none to refuse the reply unread.
  std::function<std::optional<std::size_t>(long status, const platform::http::Headers& headers)>
      body_limit;
};

struct WebReply {
  long status = 0;
  std::string body;
};

enum class WebFailure {
  no_client,    // the HTTP client could not be made
  no_reply,     // name resolution, connection, TLS, timeout before the headers
  refused,      // body_limit refused the reply; its body was not read
  unreadable,   // the body broke off or timed out
  too_large,    // more body than the limit
};

std::expected<WebReply, WebFailure> exchange(const WebRequest& request);

}  // namespace hub
