#pragma once
// The loopback host's HTTP server on 127.0.0.1. One event thread carries
// every connection, so an idle, trickling or slow caller costs a socket and a
// deadline, never a thread a request needs; commands run on a small pool and
// their replies return to the event thread. Heads and bodies are capped, and
// a request is judged on its head before any body byte is read.
//
// Any local program can connect, so connections that have not shown the
// token are capped (the oldest goes when a new one comes past the cap), and
// no connection is ever held on the highest descriptors the process may
// open: those stay for the documents, downloads and installations the
// commands run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host.hpp"
#include "platform/linux/loopback_routes.hpp"
#include "runtime/result.hpp"

namespace platform::loopback {

// Connections open at once that have not shown the token (fewer under a
// low descriptor limit: half of what is free outside the reserve).
inline constexpr std::size_t MAX_TOKENLESS_CONNECTIONS = 64;
// Descriptors below the process's limit that connections never take.
inline constexpr int RESERVED_DESCRIPTORS = 32;

class Server {
 public:
  // Binds 127.0.0.1:port (0: any free port) without port sharing and listens
  // with the system's largest backlog.
  static Result<std::unique_ptr<Server>> listen(std::uint16_t port);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;
  // Answers requests on the calling thread until stop().
  void serve(const Routes& routes, std::function<void(PageRequest, PageReply)> page_request);
  // Ends serve() from any thread; before serve() it makes serve() return at once.
  void stop();

  struct State;

 private:
  explicit Server(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::loopback
