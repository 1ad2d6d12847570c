/*
 * Splits URL text into parts, writes the parts back out, and encodes form pairs. Parsing cleans
 * the text, cuts the scheme and then the authority off the front, takes fragment and query off the
 * end, and normalises what is left as the path. Resolving a reference mostly builds a full
 * absolute text from the base and parses that, so both ways share one set of rules. The host check
 * has a shortcut that must give the same verdict as a full parse. No state is kept between calls.
 */
#include "platform/url.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char holds for bytes from 0x80 up.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// These schemes need a host, take a backslash for a slash, and have a default port.
bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

// True when a segment of `path` could be "." or ".." in any of its spellings:
// those start with a dot or a percent sign and have at most six characters.
bool may_hold_dot_segment(std::string_view path) {
  // An empty segment at the end is visited too, with i equal to the size; j + 1 then ends the
  // loop. A name such as ".git" also answers true, which costs the caller a full pass but does not
  // change the result.
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i && j - i <= 6 && (path[i] == '.' || path[i] == '%')) return true;
    i = j + 1;
  }
  return false;
}

// Removes "." and ".." segments ("%2e" counts as a dot, as browsers do).
std::string remove_dot_segments(std::string_view path) {
  // Most paths have none and come back as they are, without a copy per segment.
  if (path.starts_with('/') && !may_hold_dot_segment(path)) return std::string(path);
  // Works as a stack of kept segments: "/a/b/../c" pushes a and b, pops b, pushes c, and gives
  // "/a/c".
  std::vector<std::string> out;
  std::size_t i = 0;
  bool trailing_slash = false;
  if (!path.empty() && path[0] == '/') i = 1;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string seg =
        lower(path.substr(i, j - i)) == "%2e" ? "." : std::string(path.substr(i, j - i));
    const std::string low = lower(seg);
    if (low == ".%2e" || low == "%2e." || low == "%2e%2e") seg = "..";
    const bool last = j == path.size();
    if (seg == "..") {
      // With nothing left to pop, ".." is dropped, so "/../a" becomes "/a" and a path cannot climb
      // above its root.
      if (!out.empty()) out.pop_back();
      // A path that ends in a dot segment names a folder: "/a/b/.." leaves only a on the stack and
      // must come out as "/a/". An ordinary segment after it clears the flag again.
      trailing_slash = true;
    } else if (seg == ".") {
      trailing_slash = true;
    } else {
      out.push_back(std::string(path.substr(i, j - i)));
      trailing_slash = false;
    }
    if (last) break;
    i = j + 1;
  }
  std::string result;
  for (const auto& s : out) result += "/" + s;
  if (trailing_slash || result.empty()) result += "/";
  return result;
}

std::string_view trim_controls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

// The input as a browser reads it: controls and spaces trimmed at both
// ends, every tab and newline dropped.
std::string cleaned(std::string_view input) {
  std::string out;
  for (char c : trim_controls(input))
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// Spaces, controls and DEL as "%XX", as a browser writes them in a path, a
// query or a fragment: left raw, one could end the text and be trimmed.
std::string escaped_controls(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    // The byte is unsigned here, so those from 0x80 up pass through unchanged. A space (0x20)
    // becomes "%20".
    if (c > 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Takes "#fragment" and then "?query" off the end of `s`.
void split_query_and_fragment(std::string_view& s, Url& url) {
  // The fragment has to go first, since a "?" after the "#" belongs to it: "/a?b#c?d" gives the
  // query "b" and the fragment "c?d". A bare "#" or "?" gives a part that is present but empty, so
  // text() writes it back.
  const std::size_t hash = s.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = escaped_controls(s.substr(hash + 1));
    s = s.substr(0, hash);
  }
  const std::size_t q = s.find('?');
  if (q != std::string_view::npos) {
    url.query = escaped_controls(s.substr(q + 1));
    s = s.substr(0, q);
  }
}

// Reads "[user[:password]@]host[:port]" off the front of `s`.
Status read_authority(std::string_view& s, bool special, Url& url) {
  // A backslash ends the authority for http(s) only. The delimiter itself stays in `s`, so the
  // caller finds the path, query or fragment still marked by it.
  const std::size_t end = s.find_first_of(special ? "/\\?#" : "/?#");
  std::string_view authority = s.substr(0, end);
  s.remove_prefix(end == std::string_view::npos ? s.size() : end);

  // The last "@" counts: in "a@b@host" the user is "a@b" and the host is "host". Taking the first
  // would name a different host.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view info = authority.substr(0, at);
    // The first colon splits user from password, so "u:p:q@" has the password "p:q". An empty
    // password, as in "u:@", is left absent.
    const std::size_t c = info.find(':');
    url.username = std::string(info.substr(0, c));
    if (c != std::string_view::npos && c + 1 < info.size())
      url.password = std::string(info.substr(c + 1));
    authority.remove_prefix(at + 1);
  }

  std::string_view host = authority;
  std::string_view port;
  const std::size_t bracket = authority.rfind(']');
  const std::size_t pc = authority.rfind(':');
  // A colon inside brackets is part of the address: "[::1]:80" has port 80, while in "[::1]" the
  // last colon stands before the "]" and there is no port.
  if (pc != std::string_view::npos && (bracket == std::string_view::npos || pc > bracket)) {
    host = authority.substr(0, pc);
    port = authority.substr(pc + 1);
  }
  url.host = lower(host);
  if (special && url.host.empty()) return fail("Invalid URL.");
  // A colon belongs to the port, or to an IPv6 address in brackets.
  const bool bracketed = url.host.starts_with('[') && url.host.ends_with(']');
  // Only the last colon was split off above, so "a:b:80" still has the host "a:b" here and is
  // refused.
  if (!bracketed && url.host.find(':') != std::string::npos) return fail("Invalid URL.");
  for (char c : url.host)
    if (c == ' ' || c == '<' || c == '>' || c == '^' || c == '|' || c == '%' || c == '\\')
      return fail("Invalid URL.");
  // An empty port, as in "host:", counts as none.
  if (!port.empty()) {
    unsigned long value = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return fail("Invalid URL.");
      value = value * 10 + static_cast<unsigned long>(c - '0');
      // Checked after each digit, so the value stays below 655360 and cannot overflow however long
      // the port is.
      if (value > 65535) return fail("Invalid URL.");
    }
    if (default_port(url.scheme) != static_cast<std::uint16_t>(value))
      url.port = static_cast<std::uint16_t>(value);
  }
  return {};
}

}  // namespace

std::string Url::text() const {
  std::string out = scheme + ":";
  if (is_special(scheme) || !host.empty() || !username.empty() || password || port) {
    out += "//";
    if (!username.empty() || password) {
      out += username;
      if (password) out += ":" + *password;
      out += "@";
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  } else if (path.starts_with("//")) {
    // For example "thing:/.//a" parses to the path "//a"; written back with "/." it parses to the
    // same path again.
    out += "/.";  // without it the path's first segment would read as a host
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

Result<Url> parse_url(std::string_view input) {
  const std::string text = cleaned(input);
  std::string_view s = text;

  Url url;
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(s[0])))
    return fail("Invalid URL.");
  // The first character was checked to be a letter; the rest of the scheme may also hold digits,
  // "+", "-" and ".".
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return fail("Invalid URL.");
  }
  url.scheme = lower(s.substr(0, colon));
  s.remove_prefix(colon + 1);

  const bool special = is_special(url.scheme);
  bool authority_follows = true;
  if (special) {
    while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
  } else if (s.starts_with("//")) {
    s.remove_prefix(2);
  } else if (s.starts_with('/')) {
    authority_follows = false;  // a path without a host, such as thing:/a/b
  } else {
    // An opaque path such as mailto:x, kept whole.
    split_query_and_fragment(s, url);
    url.path = escaped_controls(s);
    return url;
  }
  if (authority_follows) TRY(read_authority(s, special, url));
  // Must follow the authority, which has stopped before the first "?" or "#", and come before the
  // path work, so that backslashes and dots in a query or fragment are left alone.
  split_query_and_fragment(s, url);
  std::string path = escaped_controls(s);
  // Done before the dot segments are removed, so that "/a\..\b" is seen as "/a/../b" and becomes
  // "/b".
  if (special) std::replace(path.begin(), path.end(), '\\', '/');
  url.path = remove_dot_segments(path.empty() ? "/" : path);
  return url;
}

bool is_plain_https_url_on(std::string_view text, std::initializer_list<std::string_view> hosts) {
  // Only the first text is lowered, so the second, an entry of `hosts`, must already be in lower
  // case.
  const auto same_text = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == y;
           });
  };
  // With no space or control anywhere, the cleaned text is the text itself;
  // with no '@' or ':' in the authority, its host is all of it. What follows
  // the host cannot make parse_url fail.
  constexpr std::string_view scheme = "https:";
  const bool plain = text.starts_with(scheme) && std::none_of(text.begin(), text.end(), [](char c) {
                       return static_cast<unsigned char>(c) <= 0x20;
                     });
  if (plain) {
    std::string_view rest = text.substr(scheme.size());
    rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
    const std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    if (authority.find_first_of("@:") == std::string_view::npos)
      return std::any_of(hosts.begin(), hosts.end(),
                         [&](std::string_view host) { return same_text(authority, host); });
  }
  const auto url = parse_url(text);
  return url && url->scheme == "https" && url->username.empty() && !url->password && !url->port &&
         std::find(hosts.begin(), hosts.end(), url->host) != hosts.end();
}

Result<Url> resolve_url(const Url& base, std::string_view reference_text) {
  const std::string clean_reference = cleaned(reference_text);
  const std::string_view reference = clean_reference;
  // A colon marks a scheme only before the first "/", "?" or "#": "a:b" is absolute, "a/b:c" is a
  // relative path.
  const std::size_t colon = reference.find(':');
  const std::size_t first_delim = reference.find_first_of("/?#");
  if (colon != std::string_view::npos && colon > 0 &&
      (first_delim == std::string_view::npos || colon < first_delim) &&
      std::isalpha(static_cast<unsigned char>(reference[0])))
    return parse_url(reference);
  if (reference.starts_with("//") || reference.starts_with("\\\\"))
    return parse_url(base.scheme + ":" + std::string(reference));

  Url out = base;
  // The base's fragment is not inherited. An empty reference gives the base without it, and "#x"
  // replaces it while path and query stay.
  out.fragment.reset();
  if (reference.empty()) return out;
  if (reference[0] == '#') {
    out.fragment = escaped_controls(reference.substr(1));
    return out;
  }
  // The base is rebuilt as text and parsed again with the reference, so dot segments and escapes
  // are handled by parse_url alone.
  std::string authority = base.scheme + "://";
  if (!base.username.empty() || base.password) {
    authority += base.username;
    if (base.password) authority += ":" + *base.password;
    authority += "@";
  }
  authority += base.host;
  if (base.port) authority += ":" + std::to_string(*base.port);
  if (reference[0] == '?') return parse_url(authority + base.path + std::string(reference));
  if (reference[0] == '/' || reference[0] == '\\')
    return parse_url(authority + std::string(reference));
  // A relative reference replaces what follows the last slash: "../c" against "/a/b/d" becomes
  // "/a/b/../c", which parse_url reduces to "/a/c".
  const std::size_t slash = base.path.rfind('/');
  const std::string dir = slash == std::string::npos ? "/" : base.path.substr(0, slash + 1);
  return parse_url(authority + dir + std::string(reference));
}

namespace {

void append_form_encoded(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const unsigned char c : text) {
    // The ranges are spelled out because std::isalnum follows the locale and could let other bytes
    // through unescaped.
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '-' || c == '.' || c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

template <class Pairs>
std::string form_encode_pairs(const Pairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // After the first pair `out` holds at least "=", so even a pair of empty texts is followed by
    // "&". The pairs (a, "1 2") and (b, "&") give "a=1+2&b=%26".
    if (!out.empty()) out += '&';
    append_form_encoded(out, name);
    out += '=';
    append_form_encoded(out, value);
  }
  return out;
}

}  // namespace

std::string form_urlencoded(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return form_encode_pairs(pairs);
}

std::string form_urlencoded(std::span<const std::pair<std::string, std::string>> pairs) {
  return form_encode_pairs(pairs);
}

}  // namespace platform
