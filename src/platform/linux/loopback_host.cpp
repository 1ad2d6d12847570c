#include "platform/linux/loopback_host.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>

#include <future>
#include <thread>

#include "assets/page_serving.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace platform {

struct LoopbackHost::Server {
  httplib::Server http;
};

std::string random_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  return out;
}

LoopbackHost::LoopbackHost(Options options)
    : options_(std::move(options)), server_(std::make_unique<Server>()) {
  if (options_.token.empty()) options_.token = random_token();
}

LoopbackHost::~LoopbackHost() = default;

std::string LoopbackHost::origin() const {
  return "http://127.0.0.1:" + std::to_string(port());
}

void LoopbackHost::stop() {
  stop_requested_ = true;
  server_->http.stop();
}

namespace {

bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void forbid(httplib::Response& res) {
  res.status = 403;
  res.set_content("\"Forbidden.\"", "application/json");
}

}  // namespace

Status LoopbackHost::run(HostHooks hooks) {
  // SIGINT and SIGTERM end the server through one waiting thread; every
  // thread started from here on inherits the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto& http = server_->http;
  int port = options_.port == 0
                 ? http.bind_to_any_port("127.0.0.1")
                 : (http.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port <= 0)
    return fail("Could not listen on 127.0.0.1 port " + std::to_string(options_.port) + ".");
  port_ = static_cast<std::uint16_t>(port);
  const std::string own_origin = origin();
  const std::string own_host = "127.0.0.1:" + std::to_string(port);
  const std::string policy = options_.base_policy + own_origin;
  const std::string bearer = "Bearer " + options_.token;

  if (hooks.setup) {
    if (auto ready = hooks.setup(); !ready) return ready;
  }

  http.set_pre_routing_handler(
      [own_host, own_origin, bearer](const httplib::Request& req, httplib::Response& res) {
        // Checked before the body is read, so a stranger's call ends here.
        const bool command = req.path.starts_with("/ipc/");
        if (req.get_header_value("Host") != own_host ||
            (req.has_header("Origin") && req.get_header_value("Origin") != own_origin) ||
            (command && !same_secret(req.get_header_value("Authorization"), bearer))) {
          forbid(res);
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });

  const assets::AssetTable* table = options_.assets;
  http.Get(R"(/.*)",
           [table, policy, own_origin](const httplib::Request& req, httplib::Response& res) {
             if (!table) {
               res.status = 500;
               return;
             }
             auto page = assets::serve_page_asset(*table, req.path, policy);
             if (!page) {
               res.status = 500;
               res.set_content(page.error(), "text/plain");
               return;
             }
             if (page->content_security_policy)
               res.set_header("Content-Security-Policy", *page->content_security_policy);
             res.set_header("Access-Control-Allow-Origin", own_origin);
             res.set_header("Cache-Control", "no-store");
             res.set_header("X-Content-Type-Options", "nosniff");
             res.set_content(std::move(page->body), page->content_type);
           });

  auto page_request = hooks.page_request;
  http.Post(
      R"(/ipc/(.+))", [bearer, page_request](const httplib::Request& req, httplib::Response& res) {
        if (!same_secret(req.get_header_value("Authorization"), bearer)) return forbid(res);
        PageRequest request;
        request.command = httplib::detail::decode_url(req.matches[1].str(), false);
        if (req.body.empty()) {
          request.args = json::Value::object();
        } else if (auto parsed = json::parse(req.body)) {
          request.args = std::move(*parsed);
        }
        if (!page_request) {
          res.status = 500;
          return;
        }
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        auto answer = promise->get_future();
        page_request(std::move(request), [promise](Result<std::string> reply) {
          promise->set_value(std::move(reply));
        });
        auto reply = answer.get();
        if (reply) {
          res.status = 200;
          res.set_content(std::move(*reply), "application/json");
        } else {
          res.status = 400;
          auto text = json::write(json::Value(reply.error()), json::Form::compact);
          res.set_content(text ? *text : "\"The reply could not be written.\"", "application/json");
        }
      });

  std::thread listener([&http] { http.listen_after_bind(); });
  while (!http.is_running() && listener.joinable() && !stop_requested_)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (options_.announce) {
    std::fprintf(options_.announce, "Serving on %s/?token=%s\n", own_origin.c_str(),
                 options_.token.c_str());
    std::fflush(options_.announce);
  }

  // Waits for a stop signal, or for stop() (which ends the listener first).
  std::thread signal_waiter([this, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    if (sig != 0 && !stop_requested_) server_->http.stop();
  });
  listener.join();
  if (stop_requested_) pthread_kill(signal_waiter.native_handle(), SIGTERM);
  signal_waiter.join();
  if (hooks.window_destroyed) hooks.window_destroyed();
  return {};
}

}  // namespace platform
