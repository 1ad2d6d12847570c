#include "platform/linux/loopback_host.hpp"

#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/linux/loopback_routes.hpp"
#include "platform/linux/loopback_server.hpp"
#include "runtime/invariant.hpp"

namespace platform {

std::string random_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) runtime::fatal("no random bytes for the page token");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  return out;
}

LoopbackHost::LoopbackHost(Options options) : options_(std::move(options)) {
  if (options_.token.empty()) options_.token = random_token();
}

LoopbackHost::~LoopbackHost() = default;

std::string LoopbackHost::origin() const {
  return "http://127.0.0.1:" + std::to_string(port());
}

void LoopbackHost::stop() {
  std::lock_guard lock(server_mutex_);
  stop_requested_ = true;
  if (server_) server_->stop();
}

Status LoopbackHost::announce() const {
  if (!options_.announce) return {};
  // The line is the only way to the page: a host that cannot print it
  // serves nobody and would hold the data folder for nothing.
  const bool printed = std::fprintf(options_.announce, "Serving on %s/?token=%s\n",
                                    origin().c_str(), options_.token.c_str()) >= 0 &&
                       std::fflush(options_.announce) == 0;
  if (printed) return {};
  return fail("Could not print the server address: " + std::string(std::strerror(errno)) + ".");
}

namespace {

// Blocks SIGINT and SIGTERM in this thread and in every thread started from
// here on, so that only the waiter below takes them. A SIGINT the starter
// set to be ignored (a script's `cmd &`) is left out: a blocked signal is
// queued whatever its disposition, and the waiter would take it whenever
// the kernel happened to hand it to the waiter rather than to a thread that
// ignores it.
sigset_t block_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  struct sigaction interrupt {};
  if (::sigaction(SIGINT, nullptr, &interrupt) != 0 || interrupt.sa_handler != SIG_IGN) {
    sigaddset(&stop_signals, SIGINT);
  }
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  return stop_signals;
}

// Waits for a stop signal and then calls `stop`; end_signal_waiter wakes it
// when the server has stopped for another reason.
std::thread start_signal_waiter(sigset_t stop_signals, std::function<void()> stop) {
  return std::thread([stop_signals, stop = std::move(stop)] {
    int sig = 0;
    if (sigwait(&stop_signals, &sig) == 0) stop();
  });
}

void end_signal_waiter(std::thread& waiter) {
  // Directed at the waiter alone, where it is blocked: it either wakes
  // sigwait or is dropped with the thread that has already returned.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
}

}  // namespace

Status LoopbackHost::run(HostHooks hooks) {
  const sigset_t stop_signals = block_stop_signals();
  auto server = TRY(loopback::Server::listen(options_.port));
  port_ = server->port();
  if (hooks.setup) {
    TRY(hooks.setup());
  }
  // Before stop() can reach the server, which a failure here destroys.
  TRY(announce());
  {
    std::lock_guard lock(server_mutex_);
    server_ = server.get();
    if (stop_requested_) server_->stop();
  }
  const loopback::Routes routes({port(), options_.assets, options_.base_policy, options_.token});
  auto waiter = start_signal_waiter(stop_signals, [this] { stop(); });
  server->serve(routes, hooks.page_request);
  end_signal_waiter(waiter);
  {
    std::lock_guard lock(server_mutex_);
    server_ = nullptr;
  }
  server.reset();
  if (hooks.window_destroyed) hooks.window_destroyed();
  return {};
}

}  // namespace platform
