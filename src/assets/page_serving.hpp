#pragma once
// Answers the page's requests from the asset table, the same for every host.
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "runtime/result.hpp"

namespace assets {

struct PageResponse {
  std::string body;  // the decoded file
  std::string content_type;
  std::optional<std::string> content_security_policy;  // page documents only
  std::string path;                                    // the key that answered
};

// The file that answers a request, still in its stored (brotli) form.
struct StoredPageAsset {
  std::span<const std::uint8_t> stream;
  std::string content_type;
  std::optional<std::string> content_security_policy;  // page documents only
  std::string path;                                    // the key that answered
};

// request_path: the path part of the address (no query). Unknown paths get
// the page document; fails only when the table has no "/index.html" (the
// host answers 500).
Result<StoredPageAsset> find_page_asset(const AssetTable& table, std::string_view request_path,
                                        std::string_view policy);

// find_page_asset with the stream decoded; also fails when it does not decode.
Result<PageResponse> serve_page_asset(const AssetTable& table, std::string_view request_path,
                                      std::string_view policy);

// The policy with `script-src` 'self' and the page's hash sources added.
std::string policy_with_hashes(std::string_view policy, const AssetTable& table,
                               std::string_view page_key);

// By the file name's extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// Decodes one brotli stream.
Result<std::string> decompress(std::span<const std::uint8_t> stream);

// "%41" → "A"; bad escapes are kept as they are; invalid UTF-8 becomes U+FFFD.
std::string percent_decode_path(std::string_view path);

}  // namespace assets
