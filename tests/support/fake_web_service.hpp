#pragma once
// The product's web service played on 127.0.0.1 (TLS, the test CA): accounts
// with one-time connect codes and session tokens; the collectibles snapshot,
// progress-sync (observations kept per account) and disconnect; scripted
// replies per route that take precedence; and every request logged as sent.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "hub/web_service.hpp"
#include "json/value.hpp"
#include "support/fake_server.hpp"

namespace test_support {

inline constexpr const char* WEB_SERVICE_HOST = "community.marrowvista.games";

class FakeWebService {
 public:
  FakeWebService();

  std::uint16_t port() const { return server_.port(); }
  // The connect-to entry sending the web service's host here.
  std::vector<std::string> connect_to() const { return server_.connect_to({WEB_SERVICE_HOST}); }

  // A connect with `code` answers {"token": token}; the token then opens the
  // snapshot, progress-sync and disconnect routes until it is disconnected.
  void add_account(std::string code, std::string token);
  // As if `token` had been handed out by a connect already.
  void open_session(std::string token);
  // Answers `method` `path` with `reply` instead of the built-in route.
  void script(const std::string& method, const std::string& path, Reply reply);
  void script(const std::string& method, const std::string& path, FakeServer::Handler handler);

  // Appends request_log_line() of each request to `file` once it is answered.
  void log_requests_to(std::filesystem::path file);

  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  void clear_requests() { server_.clear_requests(); }
  // Waits (at most `limit`) until `count` requests have arrived (answered or not).
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The observations each progress-sync of `token` carried, batch by batch.
  std::vector<std::vector<json::Value>> observations(const std::string& token) const;
  std::vector<std::string> disconnected_tokens() const;
  std::size_t connects() const;

 private:
  Reply answer(const RecordedRequest& request);
  Reply built_in(const RecordedRequest& request);

  FakeServer server_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> tokens_by_code_;
  std::set<std::string> live_tokens_;
  std::map<std::string, FakeServer::Handler> scripts_;  // "METHOD path"
  std::map<std::string, std::vector<std::vector<json::Value>>> observations_;
  std::vector<std::string> disconnected_;
  std::size_t connects_ = 0;
  std::filesystem::path log_file_;
};

// Replies the tests script.
Reply json_reply(std::string body, int status = 200);
Reply html_reply(int status);                      // a small HTML page
Reply webp_reply(std::size_t bytes, std::string content_type = "image/webp");
Reply json_of_size(std::size_t bytes);             // {"pad":"xxx..."} of exactly `bytes`
Reply nested_arrays(std::size_t depth);            // [[...]] nested `depth` levels
Reply stalled_reply(std::chrono::milliseconds before_body);
Reply closing_reply(std::size_t bytes_sent, std::size_t bytes_promised);

// While alive, the HTTP layer routes the web service's host to `service`
// (trusting the test CA) and the requests' timeouts are `timeout`.
class WebServiceRoute {
 public:
  explicit WebServiceRoute(const FakeWebService& service,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5));
  ~WebServiceRoute();
  WebServiceRoute(const WebServiceRoute&) = delete;
  WebServiceRoute& operator=(const WebServiceRoute&) = delete;

 private:
  hub::WebServiceSettings previous_;
};

// Writes each recorded request as one JSON line: method, path, query (raw,
// null when absent), headers ([name, value] in order) and body.
std::string request_log_line(const RecordedRequest& request);

}  // namespace test_support
