#pragma once
// A blocking HTTP client: per-request connect and total timeouts, a redirect
// policy that approves every hop (redirects are never followed on their own),
// only the headers the caller names (plus Host, and User-Agent unless the
// agent is empty), byte ranges, and the body handed to a sink chunk by chunk
// so callers can cap it.
//
// TLS verification is always on. Where the process connects is decided only
// by the URL and the routing below: tests map the production host names to a
// loopback fake and trust a test CA, never by weakening a URL or a TLS check.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/url.hpp"
#include "runtime/result.hpp"

namespace platform::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Approves the next hop of a redirect chain (`visited` holds every URL already
// requested in the chain, the first one included), or refuses it with a text.
using RedirectPolicy = std::function<Status(const Url& next, const std::vector<std::string>& visited)>;

struct ClientOptions {
  std::string user_agent;  // empty: no User-Agent header at all
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds request_timeout{35'000};  // the whole chain, body included
  // A transfer slower than `low_speed_bytes` per second for `low_speed_time`
  // fails (0 disables). Downloads use it to notice a stalled connection.
  std::uint64_t low_speed_bytes = 0;
  std::chrono::seconds low_speed_time{0};
  // Receive rate cap in bytes per second (0: none).
  std::uint64_t max_receive_speed = 0;
  // Without a policy a 3xx reply is returned to the caller as it is.
  RedirectPolicy redirect_policy;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;    // sent exactly as given, in this order
  std::string body;   // for POST/PUT/PATCH
  // Byte range "bytes=FIRST-" or "bytes=FIRST-LAST", sent on every hop of a
  // redirect chain.
  std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> range;
  // When set, the body reaches the sink in pieces of exactly this many bytes
  // (the last one shorter): callers that do work per piece (write, report,
  // throttle) do it once per full buffer instead of once per network read.
  std::size_t body_piece_bytes = 0;
  // Called once the final reply's status and headers have arrived, before
  // any body byte: false stops the transfer there (BodyEnd::stopped), so a
  // caller can refuse a reply before its body reaches the sink.
  std::function<bool(long status, const Headers& headers)> on_headers;
};

enum class BodyEnd {
  complete,  // the server sent the whole body
  stopped,   // the sink asked to stop
  failed,    // the transfer broke or timed out after the headers arrived
};

struct Response {
  long status = 0;
  Headers headers;            // of the final hop; names in lower case
  std::string final_url;
  BodyEnd body_end = BodyEnd::complete;
  // With `failed`: the request timeout ended the transfer (nothing broke).
  bool timed_out = false;
  std::optional<std::string> header(std::string_view name) const;
};

// The head of a reply as it arrives, one line at a time (its line break
// already taken off or not): a status line starts a new head, a
// "name: value" line adds a field (the name in lower case, the value
// without its leading blanks), an empty line ends the head.
struct HeadReading {
  long status = 0;
  Headers headers;
};
// True when `line` ends the head.
bool read_head_line(std::string_view line, HeadReading& head);

// Receives the body in chunks; returns false to stop reading.
using BodySink = std::function<bool(std::string_view chunk)>;

class Client {
 public:
  virtual ~Client() = default;
  // Fails (with a technical text that callers replace by their own) when no
  // reply arrived: connection, name resolution, TLS, timeout before the
  // headers, or a refused redirect. A failure after the headers is reported
  // in Response::body_end instead; the bytes received before it have all
  // reached the sink.
  virtual Result<Response> send(const Request& request, const BodySink& sink) = 0;
};

// Builds a client; fails when the HTTP library cannot be set up.
Result<std::unique_ptr<Client>> build_client(ClientOptions options);

// Reads a whole body of at most `limit` bytes: the sink keeps limit + 1 bytes
// at most, so the caller can tell "exactly the limit" from "over it".
struct CappedBody {
  explicit CappedBody(std::size_t max) : limit(max) {}
  std::size_t limit;
  std::string bytes;
  bool over_limit() const { return bytes.size() > limit; }
};
BodySink capped_sink(CappedBody& body);

// Where connections go. Production: every host by its own name, the system's
// trust store. Tests (and the real binary under test, from DORVO_CONNECT_TO
// and DORVO_EXTRA_CA) map named hosts to loopback and trust an extra CA; with
// a mapping in force, a host that is not mapped is refused.
struct Routing {
  // libcurl connect-to entries: "HOST:PORT:CONNECT-HOST:CONNECT-PORT".
  std::vector<std::string> connect_to;
  std::optional<std::string> extra_ca_file;  // PEM, trusted besides the system's store
};
void set_routing(Routing routing);
Routing routing();
// Reads DORVO_CONNECT_TO (comma-separated) and DORVO_EXTRA_CA.
Routing routing_from_environment();

}  // namespace platform::http
