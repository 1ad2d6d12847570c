/*
 * Decides what a request gets from its head and body, without touching a socket. A head goes
 * through the refusal check first; what passes is either a page read, answered from the asset
 * table, or a command, whose call is built here and whose result is later turned into a reply. The
 * expected Host, Origin and bearer text are built once at construction, so the caller checks are
 * plain comparisons. Answering a page read may fill the cache of decoded files.
 */
#include "platform/linux/loopback_routes.hpp"

#include <openssl/crypto.h>

#include <cctype>

#include "assets/page_serving.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/linux/reply_envelope.hpp"

namespace platform::loopback {

namespace {

// CRYPTO_memcmp takes the same time wherever the first difference lies, so the timing does not
// tell how much of a guess is right. It reads a.size() bytes from both sides, hence the length
// check before it.
bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Reply json_text_reply(unsigned status, std::string body) {
  return {status, {{"Content-Type", "application/json"}}, std::move(body)};
}

Reply forbid() {
  return json_text_reply(403, "\"Forbidden.\"");
}

// Without a '?' find gives npos and substr keeps the whole target; "/ipc/save?x=1" gives
// "/ipc/save".
std::string_view path_of(std::string_view target) {
  return target.substr(0, target.find('?'));
}

bool is_page_read(std::string_view method) {
  return method == "GET" || method == "HEAD";
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values other than EOF, so each char passes through
  // unsigned char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The weight of one coding entry ("br;q=0.5"): 1 without a `q` parameter;
// any digit other than zero in its value makes it count.
bool weighs_above_zero(std::string_view parameters) {
  std::size_t at = 0;
  while (at < parameters.size()) {
    auto end = parameters.find(';', at);
    if (end == std::string_view::npos) end = parameters.size();
    const auto parameter = trimmed(parameters.substr(at, end - at));
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      for (char c : parameter.substr(2))
        if (c >= '1' && c <= '9') return true;
      return false;
    }
    at = end + 1;
  }
  return true;
}

}  // namespace

bool accepts_brotli(std::string_view accept_encoding) {
  std::optional<bool> by_name, by_star;
  std::size_t at = 0;
  // The last entry moves `at` to size + 1, which ends the loop. An empty value yields one empty
  // entry that matches neither name.
  while (at <= accept_encoding.size()) {
    auto end = accept_encoding.find(',', at);
    if (end == std::string_view::npos) end = accept_encoding.size();
    const auto entry = accept_encoding.substr(at, end - at);
    const auto semicolon = entry.find(';');
    const auto name = trimmed(entry.substr(0, semicolon));
    const auto parameters =
        semicolon == std::string_view::npos ? std::string_view{} : entry.substr(semicolon + 1);
    if (same_name(name, "br")) by_name = weighs_above_zero(parameters);
    if (name == "*") by_star = weighs_above_zero(parameters);
    at = end + 1;
  }
  // An entry for br outranks `*` in whichever order they come: "*, br;q=0" gives false, "gzip, *"
  // true and "gzip" false.
  return by_name.value_or(by_star.value_or(false));
}

// Each string builds on the one before it, so own_host_, own_origin_ and policy_ must stay
// declared in this order.
Routes::Routes(Settings settings)
    : assets_(settings.assets),
      own_host_("127.0.0.1:" + std::to_string(settings.port)),
      own_origin_("http://" + own_host_),
      policy_(settings.base_policy + own_origin_),
      bearer_("Bearer " + settings.token) {}

bool Routes::is_command(const RequestHead& head) {
  const auto path = path_of(head.target);
  // The 5 is the length of "/ipc/": a bare prefix names no command. command_request cuts those
  // five characters without checking, so it relies on this test.
  return head.method == "POST" && path.starts_with("/ipc/") && path.size() > 5;
}

std::optional<Reply> Routes::refusal(const RequestHead& head) const {
  if (head.host != own_host_ || (head.origin && *head.origin != own_origin_)) return forbid();
  // Only the page's own files are open to a caller without the token.
  const bool needs_token = path_of(head.target).starts_with("/ipc/") || !is_page_read(head.method);
  if (needs_token && !same_secret(head.authorization, bearer_)) return forbid();
  // Judged after the token, so a command without it gets 403 whatever length it declares. A
  // chunked body declares none and passes here; the parser's body limit stops it during the read.
  if (head.content_length && *head.content_length > MAX_REQUEST_BODY_BYTES) return too_large();
  if (is_page_read(head.method) || is_command(head)) return std::nullopt;
  return Reply{404, {}, {}};
}

// Asks for the token whatever the method, while refusal lets a page read through without it. The
// server uses this to take a connection out of the tokenless count.
bool Routes::shows_token(const RequestHead& head) const {
  return head.host == own_host_ && (!head.origin || *head.origin == own_origin_) &&
         same_secret(head.authorization, bearer_);
}

Reply Routes::page_asset(const RequestHead& head) const {
  if (!assets_) return unavailable();
  auto asset = assets::find_page_asset(*assets_, path_of(head.target), policy_);
  if (!asset) return {500, {{"Content-Type", "text/plain"}}, std::move(asset.error())};
  Reply reply;
  reply.headers = {{"Content-Type", asset->content_type}};
  if (asset->content_security_policy)
    reply.headers.emplace_back("Content-Security-Policy", *asset->content_security_policy);
  reply.headers.emplace_back("Access-Control-Allow-Origin", own_origin_);
  reply.headers.emplace_back("Cache-Control", "no-store");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("Vary", "Accept-Encoding");
  if (accepts_brotli(head.accept_encoding)) {
    // Every stored stream is a complete brotli stream of the file, so it goes
    // out as it is: nothing is decoded or compressed again.
    reply.headers.emplace_back("Content-Encoding", "br");
    reply.body.assign(reinterpret_cast<const char*>(asset->stream.data()), asset->stream.size());
    return reply;
  }
  auto decoded = decoded_.decoded(asset->path, asset->stream);
  if (!decoded) return {500, {{"Content-Type", "text/plain"}}, std::move(decoded.error())};
  reply.body = std::move(*decoded);
  return reply;
}

PageRequest Routes::command_request(std::string_view target, std::string_view body) {
  PageRequest request;
  // The query is cut off before decoding, so an encoded "%3F" stays part of the command name.
  request.command = assets::percent_decode_path(path_of(target).substr(5));
  if (body.empty()) {
    request.args = json::Value::object();
  } else if (auto parsed = json::parse(body)) {
    request.args = std::move(*parsed);
  }
  return request;
}

Reply Routes::command_reply(Result<runtime::ReplyText> reply) {
  // Read before take() moves the reply's contents out below.
  const auto version = std::to_string(reply_version(reply));
  Reply answer;
  if (reply) {
    answer = json_text_reply(200, std::move(*reply).take());
  } else {
    // Writing the text as a JSON value quotes and escapes it; the fallback literal carries its own
    // quotes, so the body is JSON either way.
    auto text = json::write(json::Value(reply.error()), json::Form::compact);
    answer = json_text_reply(400, text ? std::move(*text) : "\"The reply could not be written.\"");
  }
  answer.headers.emplace_back(VERSION_FIELD, version);
  return answer;
}

Reply Routes::too_large() {
  return json_text_reply(413, "\"Request too large.\"");
}

Reply Routes::head_too_large() {
  return json_text_reply(431, "\"Request header too large.\"");
}

Reply Routes::unavailable() {
  return Reply{500, {}, {}};
}

}  // namespace platform::loopback
