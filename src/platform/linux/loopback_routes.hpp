#pragma once
// What the loopback host answers, apart from the sockets that carry it: the
// caller checks made on the request head before any body byte is read, the
// page's files in their stored or decoded form, and the command calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/decoded_assets.hpp"
#include "platform/host.hpp"

namespace platform::loopback {

// The largest request body taken: above the largest argument the page sends
// (a community image upload of up to 1,600,000 bytes of JSON), far below
// what would let one caller swell the process.
inline constexpr std::uint64_t MAX_REQUEST_BODY_BYTES = 2 * 1024 * 1024;
// The whole request head: request line and header fields.
inline constexpr std::uint32_t MAX_REQUEST_HEAD_BYTES = 32 * 1024;
// The reply field that names the state version a command's reply holds for
// (reply_envelope.hpp).
inline constexpr std::string_view VERSION_FIELD = "X-Dorvo-Version";

// The parts of a request head the answers depend on; absent fields are empty.
struct RequestHead {
  std::string_view method;
  std::string_view target;  // path and query, as sent
  std::string_view host;
  std::optional<std::string_view> origin;
  std::string_view authorization;
  std::string_view accept_encoding;
  std::optional<std::uint64_t> content_length;
};

struct Reply {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// True when an Accept-Encoding value admits `br` (by name or by `*`) with a
// weight above zero.
bool accepts_brotli(std::string_view accept_encoding);

class Routes {
 public:
  struct Settings {
    std::uint16_t port = 0;
    const assets::AssetTable* assets = nullptr;
    std::string base_policy;  // up to `connect-src ipc: `; the origin is appended
    std::string token;
  };
  explicit Routes(Settings settings);

  // The refusal of a request whose head already decides it: 403 for a
  // foreign Host or Origin and for a command (or any request that may carry
  // a body) without the token, 413 for a declared body over the cap, 404 for
  // a method or path that names nothing. None when the request goes on.
  std::optional<Reply> refusal(const RequestHead& head) const;
  // True when the head carries the token (from its own Host and Origin):
  // its connection is the page's.
  bool shows_token(const RequestHead& head) const;
  // True for the requests that read a body: POST /ipc/<command>.
  static bool is_command(const RequestHead& head);

  // A page file: the stored brotli bytes as they are when the caller takes
  // `br`, else the decoded file (decoded once and kept, within a budget).
  Reply page_asset(const RequestHead& head) const;
  // The command of POST /ipc/<command> with its argument object; the
  // arguments are none when the body is not JSON.
  static PageRequest command_request(std::string_view target, std::string_view body);
  // 200 with the reply's JSON, or 400 with the failure text as a JSON string.
  static Reply command_reply(Result<runtime::ReplyText> reply);

  static Reply too_large();
  static Reply head_too_large();
  static Reply unavailable();  // 500, the host cannot answer at all

 private:
  const assets::AssetTable* assets_;
  std::string own_host_, own_origin_, policy_, bearer_;
  mutable assets::DecodedAssets decoded_;
};

}  // namespace platform::loopback
