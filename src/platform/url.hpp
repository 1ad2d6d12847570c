#pragma once
// URL parsing for the absolute http(s) URLs the core deals with: enough of
// the WHATWG URL Standard to judge redirects and requests (scheme and host in
// lower case, default ports dropped, dot segments resolved).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/result.hpp"

namespace platform {

struct Url {
  std::string scheme;    // lower case, without ":"
  std::string username;  // empty when absent
  std::optional<std::string> password;
  std::string host;                     // lower case; empty when the URL has none
  std::optional<std::uint16_t> port;    // absent when missing or the scheme's default
  std::string path;                     // starts with "/" for http(s)
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  // The URL written back out: scheme://[user[:pass]@]host[:port]path[?query][#fragment]
  std::string text() const;
};

// Fails with "Invalid URL." for anything that is not an absolute URL with a
// scheme, or an http(s) URL without a host.
Result<Url> parse_url(std::string_view text);

// Whether `text` reads, as parse_url reads it, as an https URL without a
// user, a password or a port other than 443, on one of `hosts` (lower
// case). The usual spelling ("https://host/path") is judged without
// building the URL, since validators call this for every link of a
// document.
bool is_plain_https_url_on(std::string_view text, std::initializer_list<std::string_view> hosts);

// Resolves `reference` (absolute, scheme-relative, absolute-path or relative)
// against `base`, as a browser resolves a Location header.
Result<Url> resolve_url(const Url& base, std::string_view reference);

// The query text of `pairs` in application/x-www-form-urlencoded form, in the
// given order: "-", ".", "_", "*" and ASCII letters and digits as they are, a
// space as "+", every other byte as "%XX" (upper-case hex).
std::string form_urlencoded(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
std::string form_urlencoded(std::span<const std::pair<std::string, std::string>> pairs);

}  // namespace platform
