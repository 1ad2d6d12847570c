/*
 * An httplib server runs on its own thread and answers each request from a scripted Reply. serve()
 * records the request, picks the first matching route or else the fallback, runs that handler, and
 * turns its Reply into either a plain httplib body or a content provider that can stall, trickle,
 * hold or drop. Routes, fallback and the request log share one mutex, because tests change and
 * read them while server threads use them. The file replies honour open-ended Range requests, so
 * resumed downloads can be played as well.
 */
#include "support/fake_server.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "support/test_ca.hpp"

namespace test_support {
namespace {

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower() is undefined for negative values other than EOF, hence the casts to
           // unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The first byte of a "bytes=N-" request, when the request has one.
std::optional<std::uint64_t> range_start(const RecordedRequest& request) {
  const auto range = request.header("Range");
  // Just the open-ended form counts: "bytes=100-" gives 100, while "bytes=0-99" and "bytes=-500"
  // give nothing and so get the whole file.
  if (!range || !range->starts_with("bytes=") || !range->ends_with("-")) return std::nullopt;
  return std::stoull(range->substr(6, range->size() - 7));
}

// Works out the status and headers for a file of `size` bytes and leaves the body to `fill`, which
// is called only with an offset that the file can serve.
Reply ranged(const RecordedRequest& request, std::uint64_t size,
             const std::function<void(Reply&, std::uint64_t from)>& fill) {
  Reply r;
  r.content_type = "application/octet-stream";
  const auto from = range_start(request);
  // A start at or past the end gets 416 with no body. For an empty file that includes "bytes=0-".
  if (from && *from >= size) {
    r.status = 416;
    return r;
  }
  // For 1000 bytes, a start of 200 gives "bytes 200-999/1000". A start of 0 is still answered with
  // 206, since the client did ask for a range.
  if (from) {
    r.status = 206;
    r.headers.emplace_back("Content-Range", "bytes " + std::to_string(*from) + "-" +
                                                std::to_string(size - 1) + "/" +
                                                std::to_string(size));
  }
  fill(r, from.value_or(0));
  return r;
}

}  // namespace

// Each byte depends only on its absolute position, so a download resumed at any offset gets the
// same bytes as one read in a single pass.
std::string generated_bytes(std::uint64_t offset, std::size_t count) {
  // Eight bytes at a time from a mix of their word's index: fast enough to
  // feed a 1 GiB download without being the slow end of it.
  std::string out(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    std::uint64_t word = (at / 8) * 0x9E3779B97F4A7C15ull;
    word ^= word >> 29;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    const std::size_t skip = at % 8;
    // The first and last words may be partial. Offset 5 with count 10 takes 3 bytes from word 0
    // (skip 5), then 7 bytes from word 1.
    const std::size_t n = std::min<std::size_t>(8 - skip, count - done);
    std::memcpy(out.data() + done, bytes + skip, n);
    done += n;
  }
  return out;
}

Reply Reply::file(const RecordedRequest& request, std::string body) {
  const std::uint64_t size = body.size();
  return ranged(request, size, [&](Reply& r, std::uint64_t from) { r.body = body.substr(from); });
}

// Stores only the offset and length. serve() makes the bytes piece by piece while sending, so a
// huge file never sits in memory.
Reply Reply::generated_file(const RecordedRequest& request, std::uint64_t size) {
  return ranged(request, size, [&](Reply& r, std::uint64_t from) {
    r.generated_offset = from;
    r.generated_size = size - from;
  });
}

// When a header was sent more than once, the first one recorded is returned.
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
  // httplib cuts every reply body of known length down to the request's
  // Range and adds a Content-Range, whatever the status. A fake must answer
  // exactly what its handler scripted, so the parsed ranges are dropped before
  // routing (the Range header itself stays for the record).
  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const_cast<httplib::Request&>(req).ranges.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // httplib gives up on a peer after 5 s without progress either way. A client under test on a
  // busy machine can pause that long between reads (hashing, flushing to disk), and the dropped
  // connection would read as a fault of the client, so the fake waits as long as a test may run.
  server_->set_read_timeout(std::chrono::seconds(120));
  server_->set_write_timeout(std::chrono::seconds(120));
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  // Binding happens before the thread starts, so port_ is settled before any request can arrive
  // and a failed bind is reported to the caller.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("fake server: could not bind");
  port_ = static_cast<std::uint16_t>(port);
  // listen_after_bind() blocks for the server's whole life. The constructor then waits until the
  // server reports that it is running, so a test can connect as soon as it returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The thread must be joined before the members go, because serve() uses the mutex, the routes and
// the log.
FakeServer::~FakeServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // serve() scans from the front, so a later route for the same method and path is not reached
  // until clear_routes() empties the list.
  routes_.emplace_back(method, path, std::move(handler));
}

void FakeServer::route(const std::string& method, const std::string& path, Reply reply) {
  route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeServer::clear_routes() {
  std::lock_guard lock(mutex_);
  routes_.clear();
  fallback_ = nullptr;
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

  // The handler is copied out and called without the lock, so it may block, add routes or read
  // requests() without deadlocking. The request is logged first, so it is visible while its
  // handler still runs.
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
  const bool generated = reply.generated_size.has_value();
  // Shared because httplib calls the provider after serve() has returned, when `reply` is gone.
  const auto body = std::make_shared<std::string>(generated ? std::string() : reply.body);
  const std::uint64_t size = generated ? *reply.generated_size : body->size();
  // `size` is what the headers promise and `limit` is what gets sent; they differ only when
  // close_after is set.
  const std::uint64_t limit = reply.close_after.value_or(size);
  const auto stall = reply.stall_after_headers;
  const bool drop = reply.close_after.has_value();
  const auto pause = reply.trickle_pause;
  const std::size_t piece = pause.count() > 0 ? reply.trickle_bytes : 64 * 1024;
  const std::uint64_t base = reply.generated_offset;

  const auto hold = reply.hold;
  const std::size_t hold_after = reply.hold_after;
  // The provider is copied into std::function objects, so the flag is shared to keep hold() to one
  // call per reply.
  const auto held = std::make_shared<std::atomic<bool>>(false);

  if (reply.framing == Reply::Framing::length && !drop && stall.count() == 0 && !generated &&
      pause.count() == 0 && !hold) {
    res.set_content(*body, reply.content_type);
    return;
  }
  auto provider = [body, generated, base, limit, stall, drop, pause, piece, hold, hold_after, held](
                      std::size_t offset, httplib::DataSink& sink) {
    // By the first provider call the headers are out, so this pause falls between them and the
    // body.
    if (offset == 0 && stall.count() > 0) std::this_thread::sleep_for(stall);
    if (hold && offset >= hold_after && !held->exchange(true)) hold();
    // For a chunked reply, done() sends the terminating chunk. Returning false leaves it out, so
    // the client can tell that the body was cut short.
    if (offset >= limit) {
      if (drop) return false;  // the connection drops mid-body
      sink.done();
      return true;
    }
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(limit - offset, piece));
    // Cuts the write so that the hold falls on the exact byte. With hold_after 100 and 64 KiB
    // pieces, the first write is 100 bytes and the next call, at offset 100, runs hold().
    if (hold && !*held && offset < hold_after) n = std::min(n, hold_after - offset);
    if (generated) {
      const std::string bytes = generated_bytes(base + offset, n);
      if (!sink.write(bytes.data(), n)) return false;
    } else if (!sink.write(body->data() + offset, n)) {
      return false;
    }
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    return true;
  };
  switch (reply.framing) {
    case Reply::Framing::length:
      res.set_content_provider(
          static_cast<std::size_t>(size), reply.content_type,
          [provider, limit, drop](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // Content-Length stays at `size`. With 100 bytes promised and close_after 10, the
            // first call writes 10 bytes and the call at offset 10 returns false, which closes the
            // connection 90 bytes short.
            if (offset >= limit) return !drop;
            return provider(offset, sink);
          });
      break;
    case Reply::Framing::chunked:
      res.set_chunked_content_provider(reply.content_type, provider);
      break;
    case Reply::Framing::close:
      // The body ends where the connection does: stop the provider to close it.
      res.set_content_provider(reply.content_type,
                               [provider, limit](std::size_t offset, httplib::DataSink& sink) {
                                 // Nothing in this framing marks the end of the body, so a
                                 // close_after looks to the client like a shorter but complete
                                 // reply.
                                 return offset < limit && provider(offset, sink);
                               });
      break;
  }
}

}  // namespace test_support
