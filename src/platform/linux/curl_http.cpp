// The HTTP client on libcurl. Redirects are followed by our own loop so that
// every hop passes the caller's policy; proxies from the environment are
// ignored so that nothing but the URL and the routing decides the peer.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("HTTP/")) {  // a new status line starts a new header block
    t->headers.clear();
    const auto sp = line.find(' ');
    t->status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
    t->redirect_hop = t->follow_redirects && is_redirect(t->status);
    return size * count;
  }
  if (line.empty()) {  // the end of a header block
    const bool final_reply = t->status >= 200 && !t->redirect_hop;
    if (final_reply && t->on_headers && *t->on_headers && !(*t->on_headers)(t->status, t->headers)) {
      t->stopped = true;
      return 0;
    }
    return size * count;
  }
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first);
    t->headers.emplace_back(lower(line.substr(0, colon)), value);
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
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

// With a mapping in force only mapped host:port pairs may be reached.
bool routed(const Routing& r, const Url& url) {
  if (r.connect_to.empty()) return true;
  const std::string port = std::to_string(url.port ? *url.port : (url.scheme == "http" ? 80 : 443));
  const std::string key = url.host + ":" + port + ":";
  return std::any_of(r.connect_to.begin(), r.connect_to.end(),
                     [&](const std::string& e) { return e.starts_with(key); });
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
      if (current.scheme != "https" && current.scheme != "http") return fail("Unsupported scheme.");
      if (!routed(route, current)) return fail("Host is not mapped.");
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail("Timeout.");

      Easy easy;
      if (!easy.handle) return fail("Could not start the request.");
      CURL* h = easy.handle;
      Transfer t;
      t.follow_redirects = static_cast<bool>(options_.redirect_policy);
      t.sink = &sink;
      t.on_headers = &request.on_headers;
      t.piece_bytes = request.body_piece_bytes;
      if (t.piece_bytes > 0) {
        t.piece.reserve(t.piece_bytes);
        // libcurl then reads at most one piece at a time (its maximum is far above ours).
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(t.piece_bytes));
      }
      const std::string url_text = current.text();
      curl_easy_setopt(h, CURLOPT_URL, url_text.c_str());
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
      curl_easy_setopt(h, CURLOPT_PROXY, "");
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
      // libcurl sends no User-Agent unless told one; an empty agent sends none.
      if (!options_.user_agent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, options_.user_agent.c_str());
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
      curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
      if (options_.low_speed_bytes > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options_.low_speed_bytes));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.low_speed_time.count()));
      }
      if (options_.max_receive_speed > 0)
        curl_easy_setopt(h, CURLOPT_MAX_RECV_SPEED_LARGE,
                         static_cast<curl_off_t>(options_.max_receive_speed));
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

      Slist headers;
      bool has_accept = false;
      for (const auto& [name, value] : request.headers) {
        if (lower(name) == "accept") has_accept = true;
        headers.add(name + ": " + value);
      }
      if (!has_accept) headers.add("Accept:");  // libcurl would send "Accept: */*"
      headers.add("Expect:");
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
      std::string range;
      if (request.range) {
        range = std::to_string(request.range->first) + "-" +
                (request.range->second ? std::to_string(*request.range->second) : "");
        curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
      }
      if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method != "HEAD" && method != "DELETE") {
          curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
          curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
      }

      Slist connect_to;
      for (const auto& entry : route.connect_to) connect_to.add(entry);
      if (connect_to.list) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.list);
      if (route.extra_ca_file) {
        curl_easy_setopt(h, CURLOPT_CAINFO, route.extra_ca_file->c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, "/etc/ssl/certs");
      }

      const CURLcode code = curl_easy_perform(h);
      if (t.redirect_hop) {
        if (code != CURLE_OK) return fail(curl_easy_strerror(code));
        char* location = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (!location) {
          t.redirect_hop = false;  // a 3xx without a place to go is the answer
        } else {
          auto next = parse_url(location);
          if (!next) return fail("Invalid redirect.");
          TRY(options_.redirect_policy(*next, visited));
          visited.push_back(next->text());
          if (t.status == 303 || ((t.status == 301 || t.status == 302) && method == "POST")) {
            method = "GET";
            body.clear();
          }
          current = *next;
          continue;
        }
      }

      // The tail reaches the sink also after a broken transfer: every byte
      // received is kept, so a download can resume after it.
      if (!t.stopped && t.status > 0) t.flush();

      Response response;
      response.status = t.status;
      response.headers = std::move(t.headers);
      response.final_url = url_text;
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
