#pragma once
// The loopback host (`--serve`): the page and its command bridge on
// 127.0.0.1, for machines without a display and for the browser tests.
//
// It prints one line once it answers, and stops with a failure when the
// line cannot be written:
//   Serving on http://127.0.0.1:PORT/?token=TOKEN
// GET serves the asset table with the content-security policy (brotli as
// stored to a caller that takes it); a command is POST /ipc/<command> with
// the JSON argument object and "Authorization: Bearer TOKEN". 200 carries
// the reply's JSON, 400 the failure text as a JSON string, both with the
// state version the reply holds for in X-Dorvo-Version. A missing or wrong
// token, a Host other than the bound address or a foreign Origin gets
// 403 and runs nothing; the server itself is loopback_server.hpp.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "assets/asset_table.hpp"
#include "platform/host.hpp"

namespace platform {

namespace loopback {
class Server;
}

class LoopbackHost : public Host {
 public:
  struct Options {
    std::uint16_t port = 0;  // 0: any free port
    const assets::AssetTable* assets = nullptr;
    // The policy up to its `connect-src ipc: `; the host appends its origin.
    std::string base_policy;
    std::FILE* announce = stdout;
    std::string token;  // empty: a fresh random token
  };

  explicit LoopbackHost(Options options);
  ~LoopbackHost() override;

  // Serves until stop() or SIGINT/SIGTERM; then runs the window-destroyed
  // hook (the same exit work as closing the window).
  Status run(HostHooks hooks) override;
  bool has_main_window() override { return false; }
  void focus_main_window() override {}
  Status destroy_main_window() override { return fail("There is no window to close."); }

  // Ends run() from any thread, also one that comes before run() serves.
  void stop() override;
  std::uint16_t port() const { return port_.load(); }
  const std::string& token() const { return options_.token; }
  std::string origin() const;

 private:
  // Fails when the line cannot be written out, so the host does not serve.
  Status announce() const;

  Options options_;
  std::atomic<std::uint16_t> port_{0};
  std::mutex server_mutex_;
  loopback::Server* server_ = nullptr;  // guarded by server_mutex_; while run() serves
  bool stop_requested_ = false;         // guarded by server_mutex_
};

// 32 random bytes as 64 lower-case hex digits.
std::string random_token();

}  // namespace platform
