// libFuzzer entry point for the loopback host's requests: the input is what
// a caller sends on one connection, read by the server's own parser with
// its own caps, then judged by the routes as the connection judges it. A
// foreign Host and a command without the token are always refused, a head
// let through never declares more than the body cap, and a body read is
// never longer than the cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

#include "platform/linux/loopback_request.hpp"
#include "scratch_folder.hpp"

namespace http = boost::beast::http;
using platform::loopback::MAX_REQUEST_BODY_BYTES;
using platform::loopback::Routes;

namespace {

// Feeds the parser until it stops for want of bytes, an error or `done`.
template <class Done>
boost::beast::error_code feed(platform::loopback::RequestParser& parser, std::string_view& rest,
                              Done done) {
  boost::beast::error_code ec;
  while (!done()) {
    const auto used = parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
    rest.remove_prefix(used);
    if (ec) return ec;
    if (used == 0) {
      if (!rest.empty()) return http::error::need_more;
      parser.put_eof(ec);
      return ec ? ec : boost::beast::error_code(http::error::need_more);
    }
  }
  return ec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Routes routes(
      {.port = 5000, .assets = nullptr, .base_policy = "", .token = "t0ken"});
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  platform::loopback::RequestParser parser;
  platform::loopback::prepare_for_head(parser);
  if (feed(parser, rest, [&] { return parser.is_header_done(); })) return 0;

  const auto head = platform::loopback::request_head(parser);
  const auto refusal = routes.refusal(head);
  const bool command = Routes::is_command(head);
  if (head.host != "127.0.0.1:5000" && (!refusal || refusal->status != 403)) fuzz::broken_promise();
  if (command && head.authorization != "Bearer t0ken" && (!refusal || refusal->status != 403))
    fuzz::broken_promise();
  if (refusal) return 0;
  if (head.content_length && *head.content_length > MAX_REQUEST_BODY_BYTES) fuzz::broken_promise();
  if (!command) {
    (void)platform::loopback::accepts_brotli(head.accept_encoding);
    (void)routes.page_asset(head);
    return 0;
  }
  platform::loopback::prepare_for_body(parser);
  if (feed(parser, rest, [&] { return parser.is_done(); })) return 0;
  const std::string& body = parser.get().body();
  if (body.size() > MAX_REQUEST_BODY_BYTES) fuzz::broken_promise();
  const auto request = Routes::command_request(head.target, body);
  (void)Routes::command_reply(fail(request.command));
  return 0;
}
