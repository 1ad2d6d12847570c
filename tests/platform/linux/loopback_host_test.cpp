// The loopback host, wired to the page's requests as the launcher wires it,
// against real clients on 127.0.0.1: the token, the Host and Origin checks,
// the policy header, command answers, the page's files in stored and decoded
// form, and callers that trickle, flood or share the port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "assets/page_serving.hpp"
#include "assets/table_builder.hpp"
#include "json/reader.hpp"
#include "platform/linux/loopback_host.hpp"
#include "platform/linux/loopback_routes.hpp"
#include "platform/linux/loopback_server.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/failing_allocations.hpp"
#include "support/faulty_commands.hpp"
#include "support/hang_guard.hpp"
#include "support/launcher_page_requests.hpp"

namespace {

using platform::loopback::MAX_REQUEST_BODY_BYTES;

// A header that comes twice keeps its last value only, since each line is assigned into the map.
struct RawReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// One plain TCP connection, written and read byte for byte.
class Wire {
 public:
  explicit Wire(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Bounds each read at five seconds, so a host that never answers makes a test fail rather than
    // hang.
    timeval five{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &five, sizeof five);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  // The destructor closes the descriptor, so a copy would close it a second time, perhaps after
  // the number had been given to another socket.
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;
  ~Wire() { ::close(fd_); }

  bool connected() const { return connected_; }
  // Loops because one call may take only part of the bytes. MSG_NOSIGNAL turns a connection the
  // host has closed into a false return; without it SIGPIPE would end the test process.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // True when a reply (or the end of the connection) is waiting to be read.
  bool readable(int timeout_ms = 0) {
    // Bytes already moved into pending_ are no longer in the socket, so poll() would not report
    // them.
    if (!pending_.empty()) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1;
  }
  // One response: head, then a body of its Content-Length. None when the
  // connection ends first.
  std::optional<RawReply> read_reply() {
    // A read may bring the head, the body and even the next reply together. Whatever lies past the
    // part taken stays in pending_ for the next step, which is what lets one connection carry many
    // calls.
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return std::nullopt;
    RawReply reply;
    const std::string head = pending_.substr(0, end);
    pending_.erase(0, end + 4);
    // In "HTTP/1.1 200 OK" the status is the three characters from index 9.
    reply.status = std::stoi(head.substr(9, 3));
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos) {
      const auto next = head.find("\r\n", at + 2);
      // The last header line has no line end after it, as the blank line was cut off; npos then
      // takes the rest of the head.
      const auto line = head.substr(at + 2, next == std::string::npos ? next : next - at - 2);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      // The unsigned char matters: std::tolower is undefined for the negative values a plain char
      // may have.
      std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
      reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = next;
    }
    // Every reply read here must carry a Content-Length. A missing one reads as an empty text, on
    // which std::stoul throws.
    const std::size_t length = std::stoul(reply.headers["content-length"]);
    while (pending_.size() < length)
      if (!fill()) return std::nullopt;
    reply.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return reply;
  }
  // True when the host has closed its side (after what was already sent).
  bool ended() {
    char c;
    return ::recv(fd_, &c, 1, 0) == 0;
  }

 private:
  // An end of the connection, an error and the timeout all give false; callers see just that no
  // more bytes came.
  bool fill() {
    char buffer[65536];
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string pending_;
};

// The resident size of this process, sampled while it runs; the peak is kept.
class ResidentPeak {
 public:
  // The starting size is read before the sampling thread exists, so what the thread itself adds
  // counts as growth.
  ResidentPeak()
      : start_(resident()), thread_([this] {
          while (!done_) {
            peak_ = std::max(peak_.load(), resident());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  // Ends the thread when a test leaves early on a failed ASSERT; destroying a std::thread that is
  // still joinable would terminate the process.
  ~ResidentPeak() { growth(); }
  // The first call ends the sampling, so it belongs after the work being measured; later calls
  // return the same figure.
  std::size_t growth() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    // Without the comparison, a peak below the start would wrap around to a huge unsigned number.
    return peak_ > start_ ? peak_ - start_ : 0;
  }

 private:
  static std::size_t resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, pages = 0;
    // The second field of statm is the resident size in pages, hence the multiplication: 1000
    // pages of 4096 bytes are 4,096,000 bytes.
    statm >> size >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  }
  std::size_t start_;
  std::atomic<std::size_t> peak_{0};
  std::atomic<bool> done_{false};
  // Declared last so that it is initialised last: the sampler uses peak_ and done_ as soon as it
  // starts.
  std::thread thread_;
};

// The lines differ only in their number, so the text compresses very well; the brotli test relies
// on that.
std::string big_script() {
  std::string text;
  for (int i = 0; i < 4000; ++i)
    text += "export const value" + std::to_string(i) + " = 'same text';\n";
  return text;
}

// Runs a real host on its own thread. A page request that passes the host's checks reaches the
// hook set in SetUp, which counts it and gives it to the handler a test has set, or else to
// launcher_.
class LoopbackHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    built_ = assets::build_asset_table({{"/index.html", "<!doctype html><title>t</title>"},
                                        {"/assets/index-a.js", "export {}"},
                                        {"/assets/big-a.js", big_script()}});
    announce_ = std::tmpfile();
    platform::LoopbackHost::Options options;
    // The host gets a pointer, not the table, so built_ has to outlive host_; it is declared
    // before it and is therefore destroyed after it.
    options.assets = &built_.table;
    options.base_policy = "default-src 'self'; connect-src ipc: ";
    options.announce = announce_;
    host_ = std::make_unique<platform::LoopbackHost>(options);
    platform::HostHooks hooks;
    hooks.page_request = [this](platform::PageRequest request, platform::PageReply reply) {
      // Counted before a handler is chosen, so a count of zero shows that the host itself refused
      // the requests.
      ++requests_;
      std::function<void(platform::PageRequest, platform::PageReply)> handler;
      {
        std::lock_guard lock(handler_mutex_);
        // Copied under the lock and called outside it, so a slow handler holds up neither other
        // requests nor answer_with().
        handler = handler_;
      }
      if (handler) return handler(std::move(request), std::move(reply));
      launcher_(std::move(request), std::move(reply));
    };
    // The hooks are captured by value because the local goes away when SetUp returns, while run()
    // goes on until stop().
    thread_ = std::thread([this, hooks] { (void)host_->run(hooks); });
    // The printed line is the sign that the host is ready, so tests wait for it before they use
    // the port and token. The deadline keeps a host that never prints it from hanging the suite.
    for (const auto end = test_support::hang_deadline();
         announced().empty() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(announced().empty());
  }
  void TearDown() override {
    // The order matters: stop() lets run() return, the join waits for that, and only then is the
    // file closed that the host was given to write to.
    host_->stop();
    thread_.join();
    std::fclose(announce_);
  }
  // Reads from the start of the file each time, so repeated calls see the whole output and not
  // just what is new.
  std::string announced() {
    std::fflush(announce_);
    std::rewind(announce_);
    char buf[256] = {};
    const auto n = std::fread(buf, 1, sizeof buf - 1, announce_);
    return std::string(buf, n);
  }
  // Takes the place of launcher_ for requests from now on. The lock is needed because the hook
  // reads handler_ while the host is serving.
  void answer_with(std::function<void(platform::PageRequest, platform::PageReply)> handler) {
    std::lock_guard lock(handler_mutex_);
    handler_ = std::move(handler);
  }
  httplib::Client client() { return httplib::Client("127.0.0.1", host_->port()); }
  httplib::Headers bearer() { return {{"Authorization", "Bearer " + host_->token()}}; }
  std::string own_host() { return "127.0.0.1:" + std::to_string(host_->port()); }
  // A request head; `extra` lines end in "\r\n".
  std::string head(std::string_view method, std::string_view target, std::string_view extra = "") {
    // The last "\r\n" is the blank line that ends the head, so a body can be appended straight
    // after the result.
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " + own_host() +
           "\r\n" + std::string(extra) + "\r\n";
  }
  // Adds the token but nothing about the body: `extra` must give a Content-Length or a chunked
  // encoding.
  std::string command_head(std::string_view command, std::string_view extra) {
    return head("POST", "/ipc/" + std::string(command),
                "Authorization: Bearer " + host_->token() + "\r\n" + std::string(extra));
  }

  assets::BuiltTable built_;
  std::function<void(platform::PageRequest, platform::PageReply)> launcher_ =
      test_support::launcher_page_requests();
  std::FILE* announce_ = nullptr;
  std::unique_ptr<platform::LoopbackHost> host_;
  std::thread thread_;
  std::atomic<int> requests_{0};
  std::mutex handler_mutex_;
  std::function<void(platform::PageRequest, platform::PageReply)> handler_;  // guarded
};

TEST_F(LoopbackHostTest, PrintsOneLineWithItsAddressAndToken) {
  // The whole output is compared, so a second line would fail the test as well.
  EXPECT_EQ(announced(), "Serving on http://127.0.0.1:" + std::to_string(host_->port()) +
                             "/?token=" + host_->token() + "\n");
  EXPECT_EQ(host_->token().size(), 64u);
}

TEST_F(LoopbackHostTest, ServesThePageWithThePolicyHeader) {
  auto c = client();
  auto res = c.Get("/?token=x");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "<!doctype html><title>t</title>");
  // The base policy ends inside connect-src, so the host can add its own address there, which is
  // known only once it has a port. A script-src with a hash for each script in the table follows.
  EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
            "default-src 'self'; connect-src ipc: http://127.0.0.1:" +
                std::to_string(host_->port()) + "; script-src 'self' " +
                assets::sha256_source("export {}") + " " + assets::sha256_source(big_script()));
  auto js = c.Get("/assets/index-a.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript");
  EXPECT_FALSE(js->has_header("Content-Security-Policy"));
}

TEST_F(LoopbackHostTest, SendsTheStoredBrotliToCallersThatTakeItAndTheFileToOthers) {
  const std::string file = big_script();
  const auto stored = assets::lookup_asset(built_.table, "/assets/big-a.js");
  ASSERT_TRUE(stored);
  const std::string stream(reinterpret_cast<const char*>(stored->data()), stored->size());
  // Makes sure the two forms differ clearly, so that the body shows which one was sent.
  ASSERT_LT(stream.size(), file.size() / 4);
  struct Case {
    std::string accept_encoding;
    bool brotli;
  };
  // Encoding names are matched without regard to case, and q=0 means refused. In "*, br;q=0.0" the
  // entry for br overrides the wildcard. The empty text stands for a request without the header.
  const Case cases[] = {
      {"gzip, deflate, br, zstd", true},
      {"br", true},
      {"BR;q=0.5", true},
      {"*", true},
      {"", false},
      {"gzip, deflate", false},
      {"br;q=0", false},
      {"*, br;q=0.0", false},
      {"identity", false},
  };
  // One kept-alive connection carries every case.
  Wire wire(host_->port());
  ASSERT_TRUE(wire.connected());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accept_encoding);
    const std::string extra =
        c.accept_encoding.empty() ? "" : "Accept-Encoding: " + c.accept_encoding + "\r\n";
    ASSERT_TRUE(wire.send(head("GET", "/assets/big-a.js", extra)));
    auto reply = wire.read_reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->headers["vary"], "Accept-Encoding");
    EXPECT_EQ(reply->headers["content-type"], "text/javascript");
    if (c.brotli) {
      EXPECT_EQ(reply->headers["content-encoding"], "br");
      // The stored bytes go out unchanged, and they must also decode to the file that the other
      // callers get.
      EXPECT_EQ(reply->body, stream);
      auto decoded = assets::decompress(
          {reinterpret_cast<const std::uint8_t*>(reply->body.data()), reply->body.size()});
      ASSERT_TRUE(decoded);
      EXPECT_EQ(*decoded, file);
    } else {
      EXPECT_FALSE(reply->headers.contains("content-encoding"));
      EXPECT_EQ(reply->body, file);
    }
  }
  // The page document keeps its policy in both forms.
  ASSERT_TRUE(wire.send(head("GET", "/", "Accept-Encoding: br\r\n")));
  auto page = wire.read_reply();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->headers["content-encoding"], "br");
  EXPECT_TRUE(page->headers["content-security-policy"].starts_with("default-src 'self'"));
  EXPECT_EQ(page->headers["cache-control"], "no-store");
}

TEST_F(LoopbackHostTest, CommandRepliesGoOutAsTheyAreWhateverTheCallerAccepts) {
  // Long and repetitive, so compressing it would pay; the reply must still be the plain text.
  const std::string text = "\"" + std::string(200000, 'a') + "\"";
  answer_with([text](platform::PageRequest, platform::PageReply reply) { reply(text); });
  Wire wire(host_->port());
  ASSERT_TRUE(wire.send(command_head("snapshot",
                                     "Accept-Encoding: gzip, deflate, br, zstd\r\n"
                                     "Content-Length: 2\r\n") +
                        "{}"));
  auto reply = wire.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_FALSE(reply->headers.contains("content-encoding"));
  EXPECT_EQ(reply->headers["content-type"], "application/json");
  EXPECT_EQ(reply->body, text);
}

TEST_F(LoopbackHostTest, TricklingCallersDoNotHoldUpACommand) {
  answer_with([](platform::PageRequest, platform::PageReply reply) { reply(std::string("1")); });
  for (const int count : {8, 50}) {
    SCOPED_TRACE(count);
    std::vector<std::unique_ptr<Wire>> tricklers;
    for (int i = 0; i < count; ++i) {
      // The request line alone, without the blank line that ends a head, so the host has to go on
      // waiting for the rest.
      tricklers.push_back(std::make_unique<Wire>(host_->port()));
      ASSERT_TRUE(tricklers.back()->send("GET / HTTP/1.1\r\n"));
    }
    // One header line each every 50 ms until the command is answered (two minutes at most, a
    // guard for a host that never answers); they never finish their heads.
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
      for (int line = 0; line < 2400 && trickling; ++line) {
        for (auto& w : tricklers) (void)w->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    Wire caller(host_->port());
    ASSERT_TRUE(caller.send(command_head("snapshot", "Content-Length: 0\r\n")));
    // The caller's own five-second read timeout applies here, so a command that the tricklers hold
    // up longer than that fails the test.
    auto reply = caller.read_reply();
    const bool answered_while_trickling = trickling.exchange(false);
    // Joined before the connections are looked at below, since a Wire has no locking and the
    // thread still writes to them.
    trickle.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "1");
    EXPECT_TRUE(answered_while_trickling);
    for (auto& w : tricklers) EXPECT_FALSE(w->readable());  // still waiting, none refused
  }
}

// Past the cap of connections that have not shown the token, each new one
// takes the place of the oldest; a connection that showed it is never
// counted among them.
TEST_F(LoopbackHostTest, TokenlessConnectionsAreCappedOldestFirst) {
  answer_with([](platform::PageRequest, platform::PageReply reply) { reply(std::string("1")); });
  // Shows its token first, which takes it out of the count before the strangers arrive.
  Wire page(host_->port());
  ASSERT_TRUE(page.send(command_head("snapshot", "Content-Length: 0\r\n")));
  ASSERT_TRUE(page.read_reply());

  constexpr std::size_t extra = 5;
  std::vector<std::unique_ptr<Wire>> strangers;
  // Five more than the cap, so strangers 0 to 4 must make room for the last five. None of them
  // finishes its head, so none gets a reply in the ordinary way.
  for (std::size_t i = 0; i < platform::loopback::MAX_TOKENLESS_CONNECTIONS + extra; ++i) {
    strangers.push_back(std::make_unique<Wire>(host_->port()));
    ASSERT_TRUE(strangers.back()->send("GET / HTTP/1.1\r\n"));
  }
  // ended() waits for the close to arrive, so the test does not depend on how fast the host drops
  // them.
  for (std::size_t i = 0; i < extra; ++i) EXPECT_TRUE(strangers[i]->ended()) << i;

  // The page's connection is still open and answered, and so is a new one.
  ASSERT_TRUE(page.send(command_head("snapshot", "Content-Length: 0\r\n")));
  auto again = page.read_reply();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "1");
  // A new connection has shown no token when it arrives, so it pushes out one more stranger: the
  // oldest left, number 5. The loop below therefore starts at extra + 1.
  auto c = client();
  auto fresh = c.Post("/ipc/snapshot", bearer(), "{}", "application/json");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
  for (std::size_t i = extra + 1; i < strangers.size(); ++i)
    EXPECT_FALSE(strangers[i]->readable()) << i;
}

TEST_F(LoopbackHostTest, RefusesBodiesOverTheCapBeforeTheyGrowTheProcess) {
  // Counts the requests that get as far as a handler; the refused ones must not.
  std::atomic<std::size_t> delivered{0};
  answer_with([&](platform::PageRequest, platform::PageReply reply) {
    ++delivered;
    reply(std::string("null"));
  });
  const std::string chunk(64 * 1024, 'x');
  // Sends body bytes until the host answers (or 64 MiB have gone).
  auto pour = [&](Wire& wire, bool chunked) {
    // A chunk's size is written in hexadecimal: 10000 is 65,536, the length of `chunk`.
    const std::string piece = chunked ? "10000\r\n" + chunk + "\r\n" : chunk;
    // Looks for an answer before each piece, as the host may reply while the body is still being
    // sent. A failed send also ends the loop, and the reply is then read if it got through.
    for (int i = 0; i < 1024 && !wire.readable(); ++i)
      if (!wire.send(piece)) break;
    return wire.read_reply();
  };
  // Starts after `chunk` has been filled, so the test's own buffer is not counted as growth.
  ResidentPeak peak;
  // Declared as 1 GiB, and chunked without end: both stop at the cap.
  for (const bool chunked : {false, true}) {
    SCOPED_TRACE(chunked);
    Wire wire(host_->port());
    ASSERT_TRUE(wire.send(command_head("snapshot", chunked ? "Transfer-Encoding: chunked\r\n"
                                                           : "Content-Length: 1073741824\r\n")));
    auto reply = pour(wire, chunked);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 413);
    EXPECT_EQ(reply->body, "\"Request too large.\"");
  }
  // Without a token the answer is 403 and not 413, whatever the length and whether or not the path
  // is a command's.
  for (const std::string target : {"/ipc/snapshot", "/upload"}) {
    SCOPED_TRACE(target);
    Wire wire(host_->port());
    ASSERT_TRUE(wire.send(head("POST", target, "Content-Length: 1073741824\r\n")));
    auto reply = pour(wire, false);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 403);
  }
  // Far below the 64 MiB that each call of pour() may send, so a host that stored the bodies as
  // they came would go past it.
  EXPECT_LT(peak.growth(), 8u * 1024 * 1024);
  EXPECT_EQ(delivered.load(), 0u);

  // A body of exactly the cap is a command's like any other.
  const std::string at_cap = "\"" + std::string(MAX_REQUEST_BODY_BYTES - 2, 'b') + "\"";
  // The two quotes bring the MAX_REQUEST_BODY_BYTES - 2 letters to exactly the cap, and make the
  // body valid JSON.
  Wire wire(host_->port());
  ASSERT_TRUE(wire.send(
      command_head("snapshot", "Content-Length: " + std::to_string(at_cap.size()) + "\r\n") +
      at_cap));
  auto reply = wire.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(delivered.load(), 1u);
}

TEST_F(LoopbackHostTest, RefusesHeadsPastTheCap) {
  struct Case {
    std::size_t filler;
    int status;
  };
  // The limit lies between the two sizes: 30,000 bytes of filler are still served, 40,000 are
  // refused.
  for (const auto& c : {Case{30000, 200}, Case{40000, 431}}) {
    SCOPED_TRACE(c.filler);
    Wire wire(host_->port());
    ASSERT_TRUE(wire.send(head("GET", "/", "X-Fill: " + std::string(c.filler, 'f') + "\r\n")));
    auto reply = wire.read_reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    if (c.status == 431) {
      EXPECT_EQ(reply->body, "\"Request header too large.\"");
      // The host closes the connection after this refusal, so it cannot carry another request.
      EXPECT_TRUE(wire.ended());
    }
  }
}

TEST_F(LoopbackHostTest, NoOtherSocketCanShareItsPort) {
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  // Both options are set because they are what lets a bind share an address. Linux allows
  // SO_REUSEPORT sharing only when every socket on the port has set it, so the host's own socket
  // decides the outcome.
  const int on = 1;
  ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(host_->port());
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int bound = ::bind(other, reinterpret_cast<sockaddr*>(&at), sizeof at);
  // Saved at once, since close() may change errno.
  const int error = errno;
  ::close(other);
  EXPECT_EQ(bound, -1);
  EXPECT_EQ(error, EADDRINUSE);
}

TEST_F(LoopbackHostTest, CommandsAnswerWithJsonOrTheFailureText) {
  auto c = client();
  // No handler is set, so launcher_ answers. A failure has status 400 and its text as a JSON
  // string, quotes included.
  auto unknown = c.Post("/ipc/snapshotx", bearer(), "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 400);
  EXPECT_EQ(unknown->body, "\"Command snapshotx not found\"");
  auto close = c.Post("/ipc/close_launcher_window", bearer(), "{}", "application/json");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->status, 400);
  EXPECT_EQ(close->body, "\"Launcher window unavailable.\"");
}

// Every reply names the state version it holds for: a state read's own, or
// the newest as it goes out (the version after the command's effect).
TEST_F(LoopbackHostTest, EveryReplyNamesTheVersionItHoldsFor) {
  // The handler runs while the host serves and the test thread changes `next` between calls, so
  // both take the lock.
  std::mutex mutex;
  Result<runtime::ReplyText> next = fail("none");  // guarded by mutex
  answer_with([&](platform::PageRequest, platform::PageReply reply) {
    std::lock_guard lock(mutex);
    reply(next);
  });
  const auto answer = [&](Result<runtime::ReplyText> reply) {
    {
      std::lock_guard lock(mutex);
      next = std::move(reply);
    }
    auto c = client();
    auto got = c.Post("/ipc/snapshot", bearer(), "{}", "application/json");
    // No response at all gives status 0, which matches none of the expected tuples, so the
    // comparison fails and shows it.
    if (!got) return std::tuple(0, std::string(), std::string());
    return std::tuple(got->status, got->body, got->get_header_value("X-Dorvo-Version"));
  };
  runtime::ReplyText read(R"({"entries":[1]})");
  // A reply with its own version keeps it, even though newer versions exist.
  read.version = 41;
  EXPECT_EQ(answer(read), std::tuple(200, std::string(R"({"entries":[1]})"), std::string("41")));
  // Takes a new version and remembers it. The two replies below have none of their own, so each
  // must go out with this number, the failure included.
  const auto newest = std::to_string(runtime::next_state_version());
  EXPECT_EQ(answer(runtime::ReplyText("true")), std::tuple(200, std::string("true"), newest));
  EXPECT_EQ(answer(fail("Library busy.")),
            std::tuple(400, std::string(R"("Library busy.")"), newest));
}

TEST_F(LoopbackHostTest, RefusesWithoutTheTokenOrWithAForeignHostOrOrigin) {
  struct Case {
    std::string name;
    httplib::Headers headers;
    std::string path = "/ipc/close_launcher_window";
  };
  const std::string token = host_->token();
  const std::string port = std::to_string(host_->port());
  const Case cases[] = {
      {"no token", {}},
      {"wrong token", {{"Authorization", "Bearer " + std::string(64, '0')}}},
      {"token without scheme", {{"Authorization", token}}},
      {"foreign origin", {{"Authorization", "Bearer " + token}, {"Origin", "http://evil.example"}}},
      {"other port origin",
       {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:1"}}},
      {"foreign host", {{"Authorization", "Bearer " + token}, {"Host", "evil.example:" + port}}},
      {"localhost name", {{"Authorization", "Bearer " + token}, {"Host", "localhost:" + port}}},
      {"post elsewhere without token", {}, "/upload"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cl = client();
    auto res = cl.Post(c.path, c.headers, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(res->body, "\"Forbidden.\"");
  }
  // The refusals above were made by the host itself, before the hook.
  EXPECT_EQ(requests_.load(), 0);
  auto cl = client();
  // The page needs no token, but the Host check applies to it all the same.
  auto page = cl.Get("/", {{"Host", "evil.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  auto own = cl.Post("/ipc/close_launcher_window",
                     {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:" + port}},
                     "{}", "application/json");
  ASSERT_TRUE(own);
  // This 400 is the command's own answer and not a refusal, so the call passed the checks; the
  // count of 1 confirms it.
  EXPECT_EQ(own->status, 400);
  EXPECT_EQ(requests_.load(), 1);
}

// The way the fault was found: one allocation of the thread that runs a
// call fails at a time, each in turn, until the call runs without meeting
// its failure. Every call is answered once on its connection, with its reply
// or the sentence, however the failure met it: cleaning up the arguments,
// holding the Core, refreshing the notices after the command, stamping a
// polled reply, handing the reply back.
TEST_F(LoopbackHostTest, EveryCommandCallIsAnsweredOnceWhicheverAllocationFails) {
  test_support::register_faulty_commands();
  test_support::DataFolderFixture folder;
  auto launcher = test_support::launcher_page_requests(folder.path());
  // Set by the test thread and read by the thread that handles the call, hence atomic.
  std::atomic<std::uint64_t> nth{0};
  std::mutex met_mutex;
  std::promise<bool> met;  // guarded by met_mutex: whether the failure came
  // Only the call's own allocations fail: once its answer is handed back,
  // what the thread frees does not (a JSON value with members allocates as
  // it is destroyed, where no exception may leave).
  answer_with([&](platform::PageRequest request, platform::PageReply reply) {
    // Shared, because the reply function may be kept and called after this handler has returned.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    platform::PageReply answered = [failed, reply](Result<runtime::ReplyText> r) {
      // The failing is switched off before the real reply is made, so sending the answer is not
      // part of the experiment.
      if (test_support::stop_failing_allocations()) *failed = true;
      reply(std::move(r));
    };
    test_support::fail_allocation(nth);
    launcher(std::move(request), std::move(answered));
    // Switched off here as well, for a call that did not come through `answered` on this thread;
    // either place may learn that the failure was met.
    if (test_support::stop_failing_allocations()) *failed = true;
    std::lock_guard lock(met_mutex);
    met.set_value(*failed);
  });
  struct Case {
    std::string_view command, body;
    int status;
    std::string_view reply;  // none for a state
  };
  const Case cases[] = {
      {test_support::SAVED_EDIT,
       R"({"gameId":"zelda64","notes":"a","notes":"b","failAfter":false})", 200, "true"},
      {test_support::SAVED_EDIT_ASYNC, R"({"gameId":"zelda64","notes":"c","failAfter":false})", 200,
       "true"},
      {"snapshot", R"({"includeReleases":false})", 200, ""},
      {"snapshot", R"({"includeReleases":false,"holds":{}})", 200, ""},
      {"no_such_command", "{}", 400, "\"Command no_such_command not found\""},
  };
  Wire wire(host_->port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string stopped = "\"Command " + std::string(c.command) + " stopped unexpectedly.\"";
    int failures = 0;
    // The round number picks the allocation that fails. If a call made 3 allocations, rounds 1 to
    // 3 would each meet a failure and round 4 would run through and end the loop.
    for (nth = 1;; ++nth) {
      SCOPED_TRACE(nth.load());
      std::future<bool> failed;
      {
        std::lock_guard lock(met_mutex);
        // A promise can be fulfilled only once, so each round gets a new one. Its future has to be
        // taken before the request is sent, or the handler could find the old promise.
        met = {};
        failed = met.get_future();
      }
      // A new version: a state read is made afresh rather than answered as unchanged.
      (void)runtime::next_state_version();
      ASSERT_TRUE(wire.send(
          command_head(c.command, "Content-Length: " + std::to_string(c.body.size()) + "\r\n") +
          std::string(c.body)));
      auto reply = wire.read_reply();
      ASSERT_TRUE(reply) << "no answer";
      // Waited for separately, because the reply can reach the client before the handler has set
      // the promise. It also keeps the next round from starting while this handler is still using
      // `met`.
      const bool met_failure = failed.get();
      // A call may meet the failure and still give its normal reply, which is accepted; otherwise
      // only the "stopped unexpectedly" sentence will do. A case without an expected reply is
      // checked by status alone.
      const bool replied = reply->status == c.status && (c.reply.empty() || reply->body == c.reply);
      if (!met_failure) {
        EXPECT_TRUE(replied) << reply->status << " " << reply->body;
        break;
      }
      ++failures;
      if (!replied) {
        EXPECT_EQ(reply->status, 400);
        EXPECT_EQ(reply->body, stopped);
      }
    }
    // Shows that failures were really met; without it, a case in which no allocation failed would
    // pass unnoticed.
    EXPECT_GT(failures, 0);
  }
  EXPECT_FALSE(wire.readable());  // no call was answered twice
}

TEST_F(LoopbackHostTest, ACommandThatThrowsHoldingTheCoreLeavesItAsItWasAndUsable) {
  test_support::register_faulty_commands();
  test_support::DataFolderFixture folder;
  auto launcher = test_support::launcher_page_requests(folder.path());
  answer_with([&](platform::PageRequest request, platform::PageReply reply) {
    launcher(std::move(request), std::move(reply));
  });
  auto c = client();
  // Reads the whole state through the host, as a page would, and parses it, so states are compared
  // as values and not as text.
  const auto state = [&] {
    auto res = c.Post("/ipc/snapshot", bearer(), "{}", "application/json");
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    return res ? *json::parse(res->body) : json::Value();
  };
  for (const auto command :
       {test_support::THROWS_HOLDING_CORE, test_support::THROWS_HOLDING_CORE_ASYNC}) {
    SCOPED_TRACE(command);
    // Read anew in each round, because the edit at the end of the round before has changed the
    // state.
    const auto before = state();
    auto thrown = c.Post("/ipc/" + std::string(command), bearer(), "{}", "application/json");
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->status, 400);
    EXPECT_EQ(thrown->body, "\"Command " + std::string(command) + " stopped unexpectedly.\"");
    EXPECT_EQ(state(), before);
    // An unchanged state is not enough: this edit has to get hold of the Core as well, which it
    // could not do if the throw had left it held.
    auto edit = c.Post("/ipc/" + std::string(test_support::SAVED_EDIT), bearer(),
                       R"({"gameId":"zelda64","notes":"after the fault","failAfter":false})",
                       "application/json");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->status, 200);
    EXPECT_EQ(edit->body, "true");
    EXPECT_EQ(state()["preferences"]["games"]["zelda64"]["notes"], "after the fault");
  }
}

TEST(LoopbackHostStop, AStopBeforeServingEndsTheRunWithItsExitWork) {
  platform::LoopbackHost::Options options;
  // With no file to announce to, the host prints no address line.
  options.announce = nullptr;
  platform::LoopbackHost host(options);
  // Called before run(), so the host has to remember the stop. If it were lost, run() would go on
  // serving and the test would not end.
  host.stop();
  bool exit_work = false;
  platform::HostHooks hooks;
  // Normally called at the end of a run; it must be called here too, since the exit work hangs on
  // it even when nothing was served.
  hooks.window_destroyed = [&] { exit_work = true; };
  EXPECT_TRUE(host.run(hooks));
  EXPECT_TRUE(exit_work);
}

}  // namespace
