// The HTTP client on libcurl. Redirects are followed by our own loop so that
// every hop passes the caller's policy; proxies from the environment are
// ignored so that nothing but the URL and the routing decides the peer.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/http.hpp"

namespace platform::http {
namespace {

std::mutex routing_mutex;
Routing current_routing;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Each holder frees what it holds once, so neither can be copied.
struct Slist {
  curl_slist* list = nullptr;
  Slist() = default;
  Slist(const Slist&) = delete;
  Slist& operator=(const Slist&) = delete;
  void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
  ~Slist() { curl_slist_free_all(list); }
};

struct Easy {
  CURL* handle = curl_easy_init();
  Easy() = default;
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;
  ~Easy() {
    if (handle) curl_easy_cleanup(handle);
  }
};

// One hop's transfer state, shared with libcurl's callbacks.
struct Transfer {
  long status = 0;
  Headers headers;
  bool redirect_hop = false;  // the body of a followed redirect is dropped
  bool follow_redirects = false;
  bool stopped = false;
  const BodySink* sink = nullptr;
  const std::function<bool(long, const Headers&)>* on_headers = nullptr;
  // Pieces of a fixed size: libcurl's reads are gathered here first.
  std::size_t piece_bytes = 0;
  std::string piece;
  // What a callback threw: it cannot cross libcurl, which is C, so the
  // transfer stops and it is thrown again once perform has returned.
  std::exception_ptr thrown;

  bool deliver(std::string_view bytes) {
    if (!sink || !*sink) return true;
    if ((*sink)(bytes)) return true;
    stopped = true;
    return false;
  }
  // Hands over what is gathered (the tail of the body).
  bool flush() {
    if (piece.empty()) return true;
    const bool go_on = deliver(piece);
    piece.clear();
    return go_on;
  }
};

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A callback's work, whose exception is kept for after perform; `stop` is
// the answer that makes libcurl end the transfer.
template <class Work>
size_t kept_apart(Transfer& t, size_t stop, Work work) noexcept {
  try {
    return work();
  } catch (...) {
    t.thrown = std::current_exception();
    t.stopped = true;
    return stop;
  }
}

size_t take_header(Transfer* t, char* data, size_t size, size_t count) {
  const std::string_view line(data, size * count);
  HeadReading head{t->status, std::move(t->headers)};
  const bool ended = read_head_line(line, head);
  t->headers = std::move(head.headers);
  if (line.starts_with("HTTP/")) {  // a new status line starts a new header block
    t->status = head.status;
    t->redirect_hop = t->follow_redirects && is_redirect(t->status);
    return size * count;
  }
  if (ended) {  // the end of a header block
    const bool final_reply = t->status >= 200 && !t->redirect_hop;
    if (final_reply && t->on_headers && *t->on_headers &&
        !(*t->on_headers)(t->status, t->headers)) {
      t->stopped = true;
      return 0;
    }
  }
  return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return kept_apart(*t, 0, [&] { return take_header(t, data, size, count); });
}

size_t take_body(Transfer* t, char* data, size_t size, size_t count) {
  const size_t n = size * count;
  if (t->redirect_hop) return n;
  if (t->piece_bytes == 0) return t->deliver(std::string_view(data, n)) ? n : CURL_WRITEFUNC_ERROR;
  std::string_view rest(data, n);
  while (!rest.empty()) {
    const std::size_t take = std::min(rest.size(), t->piece_bytes - t->piece.size());
    t->piece.append(rest.substr(0, take));
    rest.remove_prefix(take);
    if (t->piece.size() == t->piece_bytes && !t->flush()) return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return kept_apart(*t, CURL_WRITEFUNC_ERROR, [&] { return take_body(t, data, size, count); });
}

// With a mapping in force only mapped host:port pairs may be reached.
bool routed(const Routing& r, const Url& url) {
  if (r.connect_to.empty()) return true;
  const std::string port = std::to_string(url.port ? *url.port : (url.scheme == "http" ? 80 : 443));
  const std::string key = url.host + ":" + port + ":";
  return std::any_of(r.connect_to.begin(), r.connect_to.end(),
                     [&](const std::string& e) { return e.starts_with(key); });
}

// What libcurl reads during one hop's perform: the handle, its header lists
// and the texts it was pointed at, with the hop's transfer state.
struct Hop {
  Easy easy;
  Slist headers;
  Slist connect_to;
  std::string url;
  std::string range;
  Transfer transfer;
};

// What the caller asked for, with the method and body as the redirects so
// far have left them.
struct HopRequest {
  const Request& request;
  const BodySink& sink;
  const std::string& method;
  const std::string& body;
};

// The time left for a hop to `url`, or why it must not be made: a scheme
// other than http(s), a host the routing does not map, no time left.
Result<std::chrono::milliseconds> check_hop(const Routing& route, const Url& url,
                                            std::chrono::steady_clock::time_point deadline) {
  if (url.scheme != "https" && url.scheme != "http") return fail("Unsupported scheme.");
  if (!routed(route, url)) return fail("Host is not mapped.");
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return fail("Timeout.");
  return left;
}

// The callbacks, limits and TLS checks; proxies and libcurl's own redirects off.
void set_transfer_options(Hop& hop, const ClientOptions& options, std::chrono::milliseconds left,
                          const HopRequest& r) {
  CURL* h = hop.easy.handle;
  Transfer& t = hop.transfer;
  t.follow_redirects = static_cast<bool>(options.redirect_policy);
  t.sink = &r.sink;
  t.on_headers = &r.request.on_headers;
  t.piece_bytes = r.request.body_piece_bytes;
  if (t.piece_bytes > 0) {
    t.piece.reserve(t.piece_bytes);
    // libcurl then reads at most one piece at a time (its maximum is far above ours).
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(t.piece_bytes));
  }
  curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl sends no User-Agent unless told one; an empty agent sends none.
  if (!options.user_agent.empty())
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  if (options.low_speed_bytes > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.low_speed_bytes));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_time.count()));
  }
  if (options.max_receive_speed > 0)
    curl_easy_setopt(h, CURLOPT_MAX_RECV_SPEED_LARGE,
                     static_cast<curl_off_t>(options.max_receive_speed));
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
}

// The caller's headers and range, without the Accept and Expect libcurl adds.
void set_request_headers(Hop& hop, const Request& request) {
  bool has_accept = false;
  for (const auto& [name, value] : request.headers) {
    if (lower(name) == "accept") has_accept = true;
    hop.headers.add(name + ": " + value);
  }
  if (!has_accept) hop.headers.add("Accept:");  // libcurl would send "Accept: */*"
  hop.headers.add("Expect:");
  curl_easy_setopt(hop.easy.handle, CURLOPT_HTTPHEADER, hop.headers.list);
  if (request.range) {
    hop.range = std::to_string(request.range->first) + "-" +
                (request.range->second ? std::to_string(*request.range->second) : "");
    curl_easy_setopt(hop.easy.handle, CURLOPT_RANGE, hop.range.c_str());
  }
}

// GET, or the method with the body (none for HEAD and DELETE). libcurl reads
// the body from the caller's text during perform.
void set_method(CURL* h, const std::string& method, const std::string& body) {
  if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    return;
  }
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method != "HEAD" && method != "DELETE") {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
}

// The host mapping and the extra CA, when the routing has them.
void set_route(Hop& hop, const Routing& route) {
  for (const auto& entry : route.connect_to) hop.connect_to.add(entry);
  if (hop.connect_to.list)
    curl_easy_setopt(hop.easy.handle, CURLOPT_CONNECT_TO, hop.connect_to.list);
  if (route.extra_ca_file) {
    curl_easy_setopt(hop.easy.handle, CURLOPT_CAINFO, route.extra_ca_file->c_str());
    curl_easy_setopt(hop.easy.handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
}

void configure_hop(Hop& hop, const ClientOptions& options, const Routing& route, const Url& url,
                   std::chrono::milliseconds left, const HopRequest& r) {
  hop.url = url.text();
  set_transfer_options(hop, options, left, r);
  set_request_headers(hop, r.request);
  set_method(hop.easy.handle, r.method, r.body);
  set_route(hop, route);
}

// The next URL of a followed redirect, once the policy approves it; none
// when this hop's reply is the answer.
Result<std::optional<Url>> next_hop(Hop& hop, CURLcode code, const RedirectPolicy& policy,
                                    std::vector<std::string>& visited) {
  if (!hop.transfer.redirect_hop) return std::nullopt;
  if (code != CURLE_OK) return fail(curl_easy_strerror(code));
  char* location = nullptr;
  curl_easy_getinfo(hop.easy.handle, CURLINFO_REDIRECT_URL, &location);
  if (!location) {
    hop.transfer.redirect_hop = false;  // a 3xx without a place to go is the answer
    return std::nullopt;
  }
  auto next = parse_url(location);
  if (!next) return fail("Invalid redirect.");
  TRY(policy(*next, visited));
  visited.push_back(next->text());
  return *next;
}

// A 303, and a 301 or 302 after a POST, go on as a GET without a body.
void after_redirect(long status, std::string& method, std::string& body) {
  if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
    method = "GET";
    body.clear();
  }
}

// The reply of the last hop; a transfer that broke before any status line
// is the failure.
Result<Response> response_of(Hop& hop, CURLcode code) {
  Transfer& t = hop.transfer;
  // The tail reaches the sink also after a broken transfer: every byte
  // received is kept, so a download can resume after it.
  if (!t.stopped && t.status > 0) t.flush();

  Response response;
  response.status = t.status;
  response.headers = std::move(t.headers);
  response.final_url = hop.url;
  if (t.stopped) {
    response.body_end = BodyEnd::stopped;
  } else if (code == CURLE_OK) {
    response.body_end = BodyEnd::complete;
  } else if (t.status > 0) {
    response.body_end = BodyEnd::failed;
    response.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  } else {
    return fail(curl_easy_strerror(code));
  }
  return response;
}

class CurlClient final : public Client {
 public:
  explicit CurlClient(ClientOptions options) : options_(std::move(options)) {}

  Result<Response> send(const Request& request, const BodySink& sink) override {
    const Routing route = routing();
    const auto deadline = std::chrono::steady_clock::now() + options_.request_timeout;
    auto first = parse_url(request.url);
    if (!first) return fail("Invalid URL.");
    Url current = *first;
    std::vector<std::string> visited{request.url};
    std::string method = request.method;
    std::string body = request.body;

    for (;;) {
      const auto left = TRY(check_hop(route, current, deadline));
      Hop hop;
      if (!hop.easy.handle) return fail("Could not start the request.");
      configure_hop(hop, options_, route, current, left, {request, sink, method, body});
      const CURLcode code = curl_easy_perform(hop.easy.handle);
      if (hop.transfer.thrown) std::rethrow_exception(hop.transfer.thrown);
      const auto next = TRY(next_hop(hop, code, options_.redirect_policy, visited));
      if (!next) return response_of(hop, code);
      after_redirect(hop.transfer.status, method, body);
      current = *next;
    }
  }

 private:
  ClientOptions options_;
};

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  const std::string wanted = lower(std::string(name));
  for (const auto& [k, v] : headers)
    if (k == wanted) return v;
  return std::nullopt;
}

Result<std::unique_ptr<Client>> build_client(ClientOptions options) {
  global_init();
  if (curl_version_info(CURLVERSION_NOW) == nullptr) return fail("HTTP is unavailable.");
  return std::unique_ptr<Client>(new CurlClient(std::move(options)));
}

BodySink capped_sink(CappedBody& body) {
  return [&body](std::string_view chunk) {
    const std::size_t room = body.limit + 1 - body.bytes.size();
    body.bytes.append(chunk.substr(0, std::min(room, chunk.size())));
    return body.bytes.size() <= body.limit;
  };
}

void set_routing(Routing r) {
  std::lock_guard lock(routing_mutex);
  current_routing = std::move(r);
}

Routing routing() {
  std::lock_guard lock(routing_mutex);
  return current_routing;
}

Routing routing_from_environment() {
  Routing r;
  if (const char* map = std::getenv("DORVO_CONNECT_TO"); map && *map) {
    std::string_view s(map);
    while (!s.empty()) {
      const auto comma = s.find(',');
      std::string entry(s.substr(0, comma));
      if (!entry.empty()) r.connect_to.push_back(entry);
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
    }
  }
  if (const char* ca = std::getenv("DORVO_EXTRA_CA"); ca && *ca) r.extra_ca_file = ca;
  return r;
}

}  // namespace platform::http
