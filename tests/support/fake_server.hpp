#pragma once
// A scripted HTTP(S) server on 127.0.0.1 for tests: GitHub, the web service
// and the update feed are all played by it. Each route answers with a
// scripted reply (status, headers, body with or without a length, chunked,
// a delay, a stall or an early close) and every request is recorded so a test
// can assert exactly what was sent.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, in order
  std::string body;
  std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

struct Reply {
  enum class Framing { length, chunked, close };  // close: no length, ended by closing
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string content_type = "application/json";
  Framing framing = Framing::length;
  std::chrono::milliseconds delay{0};             // before the headers
  std::optional<std::size_t> close_after;         // bytes of body sent before the connection drops
  std::chrono::milliseconds stall_after_headers{0};  // a pause before the first body byte

  static Reply json(std::string body, int status = 200);
  static Reply redirect(std::string location, int status = 302);
};

class FakeServer {
 public:
  explicit FakeServer(bool tls = true);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t port() const { return port_; }
  bool tls() const { return tls_; }

  using Handler = std::function<Reply(const RecordedRequest&)>;
  // Routes match the method and the path (query excluded); the first added wins.
  void route(const std::string& method, const std::string& path, Handler handler);
  void route(const std::string& method, const std::string& path, Reply reply);
  // Any path without a route gets this (default: 404 with an empty body).
  void fallback(Handler handler);

  std::vector<RecordedRequest> requests() const;
  void clear_requests();

  // libcurl connect-to entries sending `hosts` on port 443 (or 80 without TLS) here.
  std::vector<std::string> connect_to(const std::vector<std::string>& hosts) const;

 private:
  void serve(const httplib::Request& req, httplib::Response& res);

  bool tls_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::tuple<std::string, std::string, Handler>> routes_;
  Handler fallback_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace testing_support
