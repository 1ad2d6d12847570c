/*
 * Every request reaches the fake server's fallback, which wakes any waiter, asks answer() for a
 * scripted or built-in reply and appends a log line. The built-in routes keep a small account
 * state: connecting with a known code makes its token live, the snapshot and progress-sync need a
 * live token, and disconnecting ends it. One mutex guards that state, the scripts and the log
 * file. The free functions build replies with particular sizes, shapes or faults, and
 * WebServiceRoute points the HTTP layer at the fake and sets its timeouts.
 */
#include "support/fake_web_service.hpp"

#include <fstream>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/http.hpp"
#include "support/test_ca.hpp"

namespace test_support {
namespace {

const char* const SESSION = "X-Lanternoak-Session";

Reply unauthorised() {
  return json_reply(R"({"code":"unauthorised","error":"Sign in again."})", 401);
}

}  // namespace

FakeWebService::FakeWebService() {
  server_.fallback([this](const RecordedRequest& request) {
    {
      std::lock_guard lock(mutex_);  // a waiter between its check and its wait sees the request
    }
    arrived_.notify_all();
    // answer() takes mutex_ itself, and std::mutex is not recursive, so it is called between the
    // two locked blocks.
    Reply reply = answer(request);
    {
      // The line is written and flushed before the reply is handed back for sending, so a test
      // that has its response can already read the line. The lock keeps lines from parallel
      // requests whole.
      std::lock_guard lock(mutex_);
      if (!log_file_.empty())
        std::ofstream(log_file_, std::ios::app) << request_log_line(request) << "\n" << std::flush;
    }
    return reply;
  });
}

void FakeWebService::add_account(std::string code, std::string token) {
  std::lock_guard lock(mutex_);
  tokens_by_code_[std::move(code)] = std::move(token);
}

void FakeWebService::log_requests_to(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  log_file_ = std::move(file);
}

void FakeWebService::open_session(std::string token) {
  std::lock_guard lock(mutex_);
  live_tokens_.insert(std::move(token));
}

void FakeWebService::script(const std::string& method, const std::string& path, Reply reply) {
  script(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeWebService::script(const std::string& method, const std::string& path,
                            FakeServer::Handler handler) {
  std::lock_guard lock(mutex_);
  // A second script for the same method and path replaces the first, unlike FakeServer::route(),
  // where the first one wins.
  scripts_[method + " " + path] = std::move(handler);
}

bool FakeWebService::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate takes the server's own mutex while holding mutex_. That cannot deadlock, because
  // the server calls its handler with its mutex released.
  return arrived_.wait_for(lock, limit, [&] { return server_.requests().size() >= count; });
}

std::vector<std::vector<json::Value>> FakeWebService::observations(const std::string& token) const {
  std::lock_guard lock(mutex_);
  const auto found = observations_.find(token);
  return found == observations_.end() ? std::vector<std::vector<json::Value>>{} : found->second;
}

std::vector<std::string> FakeWebService::disconnected_tokens() const {
  std::lock_guard lock(mutex_);
  return disconnected_;
}

std::size_t FakeWebService::connects() const {
  std::lock_guard lock(mutex_);
  return connects_;
}

// The script is copied out and run unlocked, so it may block or call script() and the accessors
// while other requests are answered.
Reply FakeWebService::answer(const RecordedRequest& request) {
  FakeServer::Handler scripted;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = scripts_.find(request.method + " " + request.path);
        found != scripts_.end())
      scripted = found->second;
  }
  return scripted ? scripted(request) : built_in(request);
}

Reply FakeWebService::built_in(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  // An empty body is parsed as "null", so the routes below see a value that is not an object
  // instead of a parse error.
  const auto body = json::parse(request.body.empty() ? "null" : request.body);
  const auto token = request.header(SESSION);
  const bool signed_in = token && live_tokens_.contains(*token);
  if (request.method == "POST" && request.path == "/api/collectibles/connect") {
    // Counts attempts, so connects with an unknown or missing code are included.
    ++connects_;
    if (body && body->is_object() && body->contains("code") && (*body)["code"].is_string())
      if (const auto found = tokens_by_code_.find((*body)["code"].get<std::string>());
          found != tokens_by_code_.end()) {
        live_tokens_.insert(found->second);
        return json_reply(R"({"account":"collector","token":")" + found->second + R"("})");
      }
    return json_reply(R"({"code":"invalid_code","error":"That code has expired."})", 401);
  }
  if (request.method == "GET" && request.path == "/api/collectibles/snapshot") {
    if (!signed_in) return unauthorised();
    return json_reply(R"({"cards":[],"connected":true})");
  }
  if (request.method == "POST" && request.path == "/api/collectibles/progress-sync") {
    if (!signed_in) return unauthorised();
    std::vector<json::Value> batch;
    if (body && body->is_object() && body->contains("observations"))
      for (const auto& o : (*body)["observations"]) batch.push_back(o);
    // A sync without observations is still kept, as an empty batch, so the number of batches
    // equals the number of accepted syncs.
    observations_[*token].push_back(batch);
    return json_reply(R"({"accepted":)" + std::to_string(batch.size()) + "}");
  }
  if (request.method == "POST" && request.path == "/api/collectibles/disconnect") {
    // Disconnecting never fails: a token is noted even if it was not live, and a request without
    // one gets the same answer. A later snapshot with the erased token gets 401.
    if (token) {
      disconnected_.push_back(*token);
      live_tokens_.erase(*token);
    }
    return json_reply(R"({"connected":false})");
  }
  // Other API paths succeed by default, so a test scripts only the replies it cares about.
  if (request.path.starts_with("/api/")) return json_reply(R"({"ok":true})");
  return html_reply(404);
}

Reply json_reply(std::string body, int status) { return Reply::json(std::move(body), status); }

Reply html_reply(int status) {
  Reply r;
  r.status = status;
  r.content_type = "text/html";
  r.body = "<!doctype html><title>Not found</title><p>Nothing here.</p>";
  return r;
}

Reply webp_reply(std::size_t bytes, std::string content_type) {
  Reply r;
  r.content_type = std::move(content_type);
  // The explicit length of 16 is needed because the literal holds NUL bytes, at which a plain
  // conversion would stop. A `bytes` below 16 cuts into this header.
  r.body = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
  r.body.resize(bytes, '\x5a');
  r.body.resize(bytes);
  return r;
}

// `bytes` must be at least 10, the length of the empty frame. For 64, the padding is 54
// characters.
Reply json_of_size(std::size_t bytes) {
  const std::string frame = R"({"pad":""})";
  return json_reply(R"({"pad":")" + std::string(bytes - frame.size(), 'x') + R"("})");
}

// A depth of 3 gives "[[[]]]". The brackets always balance, so from depth 1 up the text is valid
// JSON however deep it goes.
Reply nested_arrays(std::size_t depth) {
  return json_reply(std::string(depth, '[') + std::string(depth, ']'));
}

Reply stalled_reply(std::chrono::milliseconds before_body) {
  Reply r = json_reply(R"({"late":true})");
  r.stall_after_headers = before_body;
  return r;
}

// closing_reply(10, 100) announces a Content-Length of 100 and drops the connection after 10
// bytes.
Reply closing_reply(std::size_t bytes_sent, std::size_t bytes_promised) {
  Reply r = json_reply(std::string(bytes_promised, ' '));
  r.close_after = bytes_sent;
  return r;
}

WebServiceRoute::WebServiceRoute(const FakeWebService& service, std::chrono::milliseconds timeout)
    : previous_(hub::web_service_settings()) {
  platform::http::Routing routing;
  routing.connect_to = service.connect_to();
  routing.extra_ca_file = test_ca().ca_cert.string();
  platform::http::set_routing(routing);
  // Starts from the saved settings so that only the two timeouts change.
  auto settings = previous_;
  settings.community_timeout = timeout;
  settings.collectibles_timeout = timeout;
  hub::set_web_service_settings(settings);
}

WebServiceRoute::~WebServiceRoute() {
  platform::http::set_routing({});
  hub::set_web_service_settings(previous_);
}

std::string request_log_line(const RecordedRequest& request) {
  json::Value line = json::Value::object();
  json::append_member(line, "method", request.method);
  json::append_member(line, "path", request.path);
  const auto mark = request.target.find('?');
  // A target of "/a?b=1" gives "b=1", and "/a?" gives an empty string, which stays distinct from
  // the null of "/a".
  json::append_member(line, "query", mark == std::string::npos
                                         ? json::Value(nullptr)
                                         : json::Value(request.target.substr(mark + 1)));
  json::Value headers = json::Value::array();
  for (const auto& [name, value] : request.headers) headers.push_back(json::Value::array({name, value}));
  json::append_member(line, "headers", std::move(headers));
  json::append_member(line, "body", request.body);
  auto text = json::write(line, json::Form::compact);
  // A request that cannot be written as JSON still yields a line, so the log keeps one line per
  // request.
  return text ? *text : std::string("{}");
}

}  // namespace test_support
