#include "support/fake_server.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/test_ca.hpp"

namespace testing_support {
namespace {

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

Reply Reply::json(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Reply Reply::redirect(std::string location, int status) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  r.content_type = "text/plain";
  return r;
}

FakeServer::FakeServer(bool tls) : tls_(tls) {
  if (tls) {
    const auto& ca = test_ca();
    server_ = std::make_unique<httplib::SSLServer>(ca.server_cert.c_str(), ca.server_key.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  if (!server_->is_valid()) throw std::runtime_error("fake server: could not start");
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("fake server: could not bind");
  port_ = static_cast<std::uint16_t>(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_.emplace_back(method, path, std::move(handler));
}

void FakeServer::route(const std::string& method, const std::string& path, Reply reply) {
  route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeServer::fallback(Handler handler) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(handler);
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeServer::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::vector<std::string> FakeServer::connect_to(const std::vector<std::string>& hosts) const {
  std::vector<std::string> out;
  const std::string from_port = tls_ ? "443" : "80";
  for (const auto& h : hosts)
    out.push_back(h + ":" + from_port + ":127.0.0.1:" + std::to_string(port_));
  return out;
}

void FakeServer::serve(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec;
  rec.method = req.method;
  rec.target = req.target;
  rec.path = req.path;
  rec.body = req.body;
  for (const auto& [k, v] : req.headers) {
    // httplib adds these itself; they were not sent by the client.
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT")
      continue;
    rec.headers.emplace_back(k, v);
  }

  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(rec);
    for (const auto& [m, p, h] : routes_)
      if (m == req.method && p == req.path) {
        handler = h;
        break;
      }
    if (!handler) handler = fallback_;
  }
  Reply reply = handler ? handler(rec) : Reply::json("", 404);
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);

  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k, v);
  const auto body = std::make_shared<std::string>(reply.body);
  const std::size_t limit = reply.close_after.value_or(body->size());
  const auto stall = reply.stall_after_headers;
  const bool drop = reply.close_after.has_value();

  if (reply.framing == Reply::Framing::length && !drop && stall.count() == 0) {
    res.set_content(*body, reply.content_type);
    return;
  }
  auto provider = [body, limit, stall, drop](std::size_t offset, httplib::DataSink& sink) {
    if (offset == 0 && stall.count() > 0) std::this_thread::sleep_for(stall);
    if (offset >= limit) {
      if (drop) return false;  // the connection drops mid-body
      sink.done();
      return true;
    }
    const std::size_t n = std::min<std::size_t>(limit - offset, 64 * 1024);
    sink.write(body->data() + offset, n);
    return true;
  };
  switch (reply.framing) {
    case Reply::Framing::length:
      res.set_content_provider(body->size(), reply.content_type,
                               [body, limit, stall, drop](std::size_t offset, std::size_t,
                                                          httplib::DataSink& sink) {
                                 if (offset == 0 && stall.count() > 0) std::this_thread::sleep_for(stall);
                                 if (offset >= limit) return !drop;
                                 const std::size_t n = std::min<std::size_t>(limit - offset, 64 * 1024);
                                 sink.write(body->data() + offset, n);
                                 return true;
                               });
      break;
    case Reply::Framing::chunked:
      res.set_chunked_content_provider(reply.content_type, provider);
      break;
    case Reply::Framing::close:
      // The body ends where the connection does: stop the provider to close it.
      res.set_content_provider(reply.content_type,
                               [provider, limit](std::size_t offset, httplib::DataSink& sink) {
                                 return offset < limit && provider(offset, sink);
                               });
      break;
  }
}

}  // namespace testing_support
