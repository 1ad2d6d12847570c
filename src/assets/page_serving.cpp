/*
 * Turns a request path into a page file with its content type and, for HTML, a security policy.
 * The path is percent-decoded and repaired, tried under a few candidate keys in the asset table,
 * and answered with the index document when none matches. The type and the policy follow from the
 * key that answered, not from the request. serve_page_asset adds the brotli decoding;
 * find_page_asset alone leaves the stream compressed for a caller that can pass it on.
 */
#include "assets/page_serving.hpp"

#include <brotli/decode.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace assets {

namespace {

// The -1 for any other character is what percent_decode_path tests to tell a real escape from a
// stray percent sign.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string repair_utf8(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a lone continuation byte.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    bool ok = len != 0 && i + len <= s.size();
    std::uint32_t cp = 0;
    if (ok) {
      cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
      for (std::size_t k = 1; k < len && ok; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xc0) != 0x80) ok = false;
        cp = (cp << 6) | (cc & 0x3f);
      }
      // Refuses overlong forms, values past U+10FFFF and surrogates. The bytes C0 80 decode to 0,
      // which is below 0x80 for a two-byte form, so they become two replacement characters.
      if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                 (len == 4 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)))
        ok = false;
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out.append("\xef\xbf\xbd");
      // Skips one byte only, so the bytes after a broken lead are judged on their own: E2 82 41
      // becomes two replacement characters and then "A".
      ++i;
    }
  }
  return out;
}

bool ends_with_html(std::string_view key) {
  return key.ends_with(".html") || key.ends_with(".htm");
}

}  // namespace

std::string percent_decode_path(std::string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path, so "100%" and "%4" pass through unchanged. Decoding
    // happens once: "%2541" gives "%41", not "A".
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
        hex_value(path[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2])));
      i += 2;
    } else {
      out.push_back(path[i]);
    }
  }
  // Repair has to wait until all escapes are decoded, because one character may be spread over
  // several, as in "%C3%A9".
  return repair_utf8(out);
}

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type TYPES[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
      {".md", "text/markdown"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
  };
  // The dot is searched in the last path segment only, so "/a.b/c" has no extension, while
  // "app.min.js" gives ".js". The comparison is case-sensitive.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const auto ext = name.substr(dot);
    for (const auto& t : TYPES)
      if (t.ext == ext) return t.type;
  }
  return "application/octet-stream";
}

struct DestroyDecoder {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
// Freed however the decoding ends, a throwing append among the ways.
using DecoderState = std::unique_ptr<BrotliDecoderState, DestroyDecoder>;

Result<std::string> decompress(std::span<const std::uint8_t> stream) {
  const DecoderState state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return fail("The page asset could not be decoded.");
  std::string out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::vector<std::uint8_t> buffer(1 << 16);
  // The whole stream is offered at once, so a request for more input means it is cut short; that
  // ends the loop and fails below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    // The decoder lowers available_out by what it wrote; the difference is the filled part of the
    // buffer, which the next round reuses.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  // Bytes left over after a complete stream count as a failure too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
    return fail("The page asset could not be decoded.");
  return out;
}

// Splits the policy into directives, adds the sources and joins it again. From "default-src
// 'none'" and one script hash H comes "default-src 'none'; script-src 'self' H".
std::string policy_with_hashes(std::string_view policy, const AssetTable& table,
                               std::string_view page_key) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::size_t start = 0;
  // The last directive needs no semicolon: end then becomes the policy's length, and start moves
  // past it and stops the loop.
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view part = policy.substr(start, end - start);
    Directive d;
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && part[i] == ' ') ++i;
      std::size_t j = i;
      while (j < part.size() && part[j] != ' ') ++j;
      if (j > i) {
        if (d.name.empty())
          d.name = std::string(part.substr(i, j - i));
        else
          d.sources.emplace_back(part.substr(i, j - i));
      }
      i = j;
    }
    // Empty parts, as after a trailing semicolon, have no name and are dropped.
    if (!d.name.empty()) directives.push_back(std::move(d));
    start = end + 1;
  }
  // Finds the first directive of that name or appends an empty one. The reference holds only until
  // the next append, which may move the vector's elements.
  auto directive = [&](std::string_view name) -> Directive& {
    for (auto& d : directives)
      if (d.name == name) return d;
    directives.push_back(Directive{std::string(name), {}});
    return directives.back();
  };
  auto add = [&](HashKind kind, std::string_view text) {
    Directive& d = directive(kind == HashKind::script ? "script-src" : "style-src");
    bool has_self = false;
    for (auto& s : d.sources) has_self |= s == "'self'";
    if (!has_self) d.sources.insert(d.sources.begin(), "'self'");
    d.sources.emplace_back(text);
  };
  {  // script-src always exists and always admits the page's own origin
    Directive& d = directive("script-src");
    bool has_self = false;
    for (auto& s : d.sources) has_self |= s == "'self'";
    if (!has_self) d.sources.insert(d.sources.begin(), "'self'");
  }
  for (const auto& h : table.script_hashes) add(h.kind, h.text);
  for (const auto& h : page_hash_sources(table, page_key)) add(h.kind, h.text);
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out.append("; ");
    out.append(d.name);
    for (const auto& s : d.sources) out.append(" ").append(s);
  }
  return out;
}

Result<StoredPageAsset> find_page_asset(const AssetTable& table, std::string_view request_path,
                                        std::string_view policy) {
  std::string_view raw = request_path;
  // Drops one trailing slash, so "/docs/" and "/docs" try the same keys, and "/" becomes empty and
  // so the index document.
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = percent_decode_path(raw);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);
  // Reached when the decoded path was a lone slash, as for "%2F", and nothing is left after
  // removing it.
  if (path.empty()) path = "index.html";

  // Tried in order, the exact file first: "/about" looks for "/about", "/about.html" and then
  // "/about/index.html".
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html"};
  std::optional<std::span<const std::uint8_t>> stored;
  std::string key;
  for (const auto& c : candidates) {
    if ((stored = lookup_asset(table, c))) {
      key = c;
      break;
    }
  }
  if (!stored) {
    key = "/index.html";
    stored = lookup_asset(table, key);
    if (!stored) return fail("The page is missing from this build.");
  }
  StoredPageAsset asset;
  // A view into the table's blob, not a copy, so the blob must outlive the asset.
  asset.stream = *stored;
  asset.content_type = std::string(content_type_for(key));
  if (ends_with_html(key)) {
    asset.content_type += ";charset=utf-8";
    asset.content_security_policy = policy_with_hashes(policy, table, key);
  }
  asset.path = key;
  return asset;
}

Result<PageResponse> serve_page_asset(const AssetTable& table, std::string_view request_path,
                                      std::string_view policy) {
  auto asset = TRY(find_page_asset(table, request_path, policy));
  auto body = TRY(decompress(asset.stream));
  PageResponse response;
  response.body = std::move(body);
  response.content_type = std::move(asset.content_type);
  response.content_security_policy = std::move(asset.content_security_policy);
  response.path = std::move(asset.path);
  return response;
}

}  // namespace assets
