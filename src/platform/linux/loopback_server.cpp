#include "platform/linux/loopback_server.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/linux/loopback_request.hpp"
#include "platform/page_reply.hpp"
#include "runtime/task_runtime.hpp"

namespace platform::loopback {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// From the end of one request to the last byte of the next head: the idle
// wait of a kept-alive connection and a head sent slowly both end here.
constexpr auto HEAD_DEADLINE = std::chrono::seconds(30);
constexpr auto BODY_DEADLINE = std::chrono::seconds(30);
constexpr auto WRITE_DEADLINE = std::chrono::seconds(60);
// After a refusal that leaves a body unread, what the caller still sends is
// read and dropped for a moment, so that closing does not reset the
// connection before the caller has read the refusal.
constexpr auto LINGER_DEADLINE = std::chrono::seconds(2);

// The kernel caps a listen backlog at net.core.somaxconn; asking for that
// value takes the largest queue this system allows.
int system_listen_backlog() {
  std::ifstream file("/proc/sys/net/core/somaxconn");
  int value = 0;
  if (file >> value && value > 0) return value;
  return SOMAXCONN;
}

// The descriptors this process may open, or none when it has no limit.
std::optional<long long> descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::nullopt;
  return static_cast<long long>(limit.rlim_cur);
}

// True when `fd` lies among the last RESERVED_DESCRIPTORS this process may
// open.
bool in_reserve(int fd) {
  const auto limit = descriptor_limit();
  return limit && static_cast<long long>(fd) >= *limit - RESERVED_DESCRIPTORS;
}

// How many tokenless connections may stay open: MAX_TOKENLESS_CONNECTIONS,
// or under a low descriptor limit half of what is free outside the reserve
// now, so the page's own connections always find room beside them.
std::size_t tokenless_cap() {
  const auto limit = descriptor_limit();
  if (!limit) return MAX_TOKENLESS_CONNECTIONS;
  long long open = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++open;
  const long long room = (*limit - RESERVED_DESCRIPTORS - open) / 2;
  return static_cast<std::size_t>(
      std::clamp<long long>(room, 1, static_cast<long long>(MAX_TOKENLESS_CONNECTIONS)));
}

class Session;

}  // namespace

// Hands command replies from any thread to the event thread, while it runs.
struct ReplyGate {
  std::mutex mutex;
  bool open = true;  // guarded by mutex
};

struct Server::State {
  // Before `io`, so it outlives the sessions that the handlers still hold
  // when `io` goes; the event thread's own.
  std::list<std::weak_ptr<Session>> tokenless;
  std::size_t max_tokenless = MAX_TOKENLESS_CONNECTIONS;
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  net::steady_timer accept_pause{io};
  const Routes* routes = nullptr;
  std::function<void(PageRequest, PageReply)> page_request;
  std::shared_ptr<ReplyGate> gate = std::make_shared<ReplyGate>();
  std::optional<runtime::ThreadPool> commands;
  // Connections waiting for their command's reply; the event thread's own.
  std::unordered_map<std::uint64_t, std::shared_ptr<Session>> awaiting;
  std::uint64_t next_call = 0;

  void accept();
  void admit(tcp::socket socket);
  void drop_oldest_tokenless();
  void run_command(std::shared_ptr<Session> session, PageRequest request);
  PageReply reply_to(std::uint64_t call, std::string command);
  void deliver(std::uint64_t call, Result<runtime::ReplyText> reply);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server::State& server)
      : stream_(std::move(socket)), server_(server) {}
  ~Session() {
    if (tokenless_at_) server_.tokenless.erase(*tokenless_at_);
  }

  // Counted among the connections that have not shown the token.
  void count_as_tokenless(std::list<std::weak_ptr<Session>>::iterator at) { tokenless_at_ = at; }
  // Dropped to make room; its place in the count is already gone.
  void drop_uncounted() {
    tokenless_at_.reset();
    drop();
  }

  void read_head() {
    parser_.emplace();
    prepare_for_head(*parser_);
    stream_.expires_after(HEAD_DEADLINE);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
  }

  // The reply of the command this connection waits for.
  // When even the answer cannot be made, the connection is closed: the
  // caller hears at once that no answer comes.
  void answer(Result<runtime::ReplyText> reply) {
    try {
      send(Routes::command_reply(std::move(reply)));
    } catch (...) {
      drop();
    }
  }

  // The answer of a call whose command stopped unexpectedly.
  void answer_stopped() {
    try {
      answer(fail(platform::stopped_unexpectedly_text(command_)));
    } catch (...) {
      drop();
    }
  }

 private:
  void on_head(beast::error_code ec) {
    if (ec == http::error::header_limit) return send(Routes::head_too_large(), /*keep=*/false);
    if (ec) return drop();  // closed, too slow or not HTTP
    head_ = request_head(*parser_);
    if (tokenless_at_ && server_.routes->shows_token(head_)) {
      server_.tokenless.erase(*tokenless_at_);
      tokenless_at_.reset();
    }

    if (auto refusal = server_.routes->refusal(head_)) return send(std::move(*refusal));
    if (!Routes::is_command(head_)) return send(server_.routes->page_asset(head_));
    read_body();
  }

  void read_body() {
    prepare_for_body(*parser_);
    stream_.expires_after(BODY_DEADLINE);
    auto read = [self = shared_from_this()] {
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code ec, std::size_t) { self->on_body(ec); });
    };
    if (!beast::iequals(parser_->get()[http::field::expect], "100-continue")) return read();
    auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    http::async_write(stream_, *go_on,
                      [self = shared_from_this(), go_on, read](beast::error_code ec, std::size_t) {
                        if (ec) return self->drop();
                        read();
                      });
  }

  void on_body(beast::error_code ec) {
    if (ec == http::error::body_limit) return send(Routes::too_large(), /*keep=*/false);
    if (ec) return drop();
    stream_.expires_never();  // a command may take its time; the caller waits
    auto request = Routes::command_request(head_.target, parser_->get().body());
    command_ = request.command;
    server_.run_command(shared_from_this(), std::move(request));
  }

  // Writes the reply; then reads the next request when the connection can
  // carry one (its body fully read, and the caller keeps it alive).
  void send(Reply reply, bool keep = true) {
    const bool whole = parser_ && parser_->is_header_done() && parser_->is_done();
    keep = keep && whole && parser_->get().keep_alive();
    const bool head_only = parser_ && parser_->is_header_done() && head_.method == "HEAD";
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(parser_ && parser_->is_header_done() ? parser_->get().version() : 11);
    response->result(reply.status);
    for (auto& [name, value] : reply.headers) response->set(name, value);
    const auto length = reply.body.size();
    if (!head_only) response->body() = std::move(reply.body);
    response->content_length(length);
    response->keep_alive(keep);
    stream_.expires_after(WRITE_DEADLINE);
    http::async_write(
        stream_, *response,
        [self = shared_from_this(), response, keep, whole](beast::error_code ec, std::size_t) {
          if (ec) return self->drop();
          if (keep) return self->read_head();
          self->finish(whole);
        });
  }

  void finish(bool whole) {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (whole) return drop();
    stream_.expires_after(LINGER_DEADLINE);
    linger();
  }

  void linger() {
    stream_.async_read_some(net::buffer(drain_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->drop();
                              self->linger();
                            });
  }

  void drop() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  Server::State& server_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  RequestHead head_;                   // views into parser_'s head
  std::string command_;                // of the command this connection waits for
  // Its place among the tokenless connections, until it shows the token.
  std::optional<std::list<std::weak_ptr<Session>>::iterator> tokenless_at_;
  char drain_[4096];
};

}  // namespace

void Server::State::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or a dropped attempt: try again shortly rather
      // than spinning.
      accept_pause.expires_after(std::chrono::milliseconds(50));
      accept_pause.async_wait([this](beast::error_code wait) {
        if (!wait) accept();
      });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

void Server::State::admit(tcp::socket socket) {
  beast::error_code ignored;
  ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);  // see listen()
  // A new descriptor is the lowest free one: one this high means the
  // connections already hold all but the reserve. It goes at once, and so
  // does the oldest tokenless connection, making room for the next caller.
  if (in_reserve(socket.native_handle())) {
    socket.close(ignored);
    drop_oldest_tokenless();
    return;
  }
  socket.set_option(tcp::no_delay(true), ignored);
  if (tokenless.size() >= max_tokenless) drop_oldest_tokenless();
  auto session = std::make_shared<Session>(std::move(socket), *this);
  session->count_as_tokenless(tokenless.insert(tokenless.end(), session));
  session->read_head();
}

void Server::State::drop_oldest_tokenless() {
  if (tokenless.empty()) return;
  auto oldest = tokenless.front().lock();
  tokenless.pop_front();
  if (oldest) oldest->drop_uncounted();
}

// Each command's call is answered once, whatever its work throws: the
// reply it is handed answers once and, let go of unanswered, answers the
// sentence of an unexpected stop. The call waits as long as its command
// runs, never for a reply that nothing will send.
void Server::State::run_command(std::shared_ptr<Session> session, PageRequest request) {
  if (!page_request) return session->answer(fail("The host cannot run commands."));
  const auto call = next_call++;
  try {
    awaiting.emplace(call, session);
    auto reply = reply_to(call, request.command);
    commands->post([this, request = std::move(request), reply]() mutable {
      try {
        page_request(std::move(request), reply);
      } catch (...) {
        // `reply` answers once nothing holds it.
      }
    });
  } catch (...) {
    // Not handed over: the call is answered here, and a reply let go on the
    // way finds nobody waiting.
    awaiting.erase(call);
    session->answer_stopped();
  }
}

PageReply Server::State::reply_to(std::uint64_t call, std::string command) {
  auto hand_back = [this, call, gate = gate](Result<runtime::ReplyText> reply) {
    std::lock_guard lock(gate->mutex);
    if (!gate->open) return;  // the server has stopped; nobody waits any more
    try {
      net::post(io, [this, call, reply = std::move(reply)]() mutable {
        deliver(call, std::move(reply));
      });
    } catch (...) {
      // The reply went with the hand-over that failed; the call still hears
      // that its command stopped.
      net::post(io, [this, call] {
        auto waiting = awaiting.extract(call);
        if (!waiting.empty()) waiting.mapped()->answer_stopped();
      });
    }
  };
  return answer_once(std::move(hand_back), platform::stopped_unexpectedly_text(command));
}

void Server::State::deliver(std::uint64_t call, Result<runtime::ReplyText> reply) {
  auto waiting = awaiting.extract(call);
  if (!waiting.empty()) waiting.mapped()->answer(std::move(reply));
}

Result<std::unique_ptr<Server>> Server::listen(std::uint16_t port) {
  auto state = std::make_unique<State>();
  beast::error_code ec;
  auto& acceptor = state->acceptor;
  acceptor.open(tcp::v4(), ec);
  // A restart into an update replaces this process image; the port must not
  // stay bound in the new one.
  if (!ec) ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  // Address reuse only lets a restart bind past connections in TIME_WAIT;
  // port sharing (SO_REUSEPORT) stays off, so no other process can listen
  // on this port beside us and take a share of the page's connections.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind({net::ip::address_v4::loopback(), port}, ec);
  if (!ec) acceptor.listen(system_listen_backlog(), ec);
  if (ec) return fail("Could not listen on 127.0.0.1 port " + std::to_string(port) + ".");
  return std::unique_ptr<Server>(new Server(std::move(state)));
}

Server::Server(std::unique_ptr<State> state) : state_(std::move(state)) {}

Server::~Server() = default;

std::uint16_t Server::port() const {
  return state_->acceptor.local_endpoint().port();
}

void Server::serve(const Routes& routes, std::function<void(PageRequest, PageReply)> page_request) {
  auto& s = *state_;
  s.routes = &routes;
  s.page_request = std::move(page_request);
  s.commands.emplace(1, std::max(4u, std::thread::hardware_concurrency()));
  s.max_tokenless = tokenless_cap();
  s.accept();
  s.io.run();
  {
    std::lock_guard lock(s.gate->mutex);
    s.gate->open = false;
  }
  s.commands.reset();  // commands running on the pool finish first
  s.awaiting.clear();
  beast::error_code ignored;
  s.acceptor.close(ignored);
}

void Server::stop() {
  state_->io.stop();
}

}  // namespace platform::loopback
