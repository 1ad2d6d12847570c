#pragma once
// The resume check of a download: a 206 reply goes on only where its
// Content-Range takes up exactly at the bytes already in the cache file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace downloads {

// "content-range" as the resume check reads it: visible ASCII and tabs only,
// anything else counts as no header.
std::string content_range(const platform::http::Headers& headers);

// True when `range` starts with "bytes <existing>-" and ends with
// "/<size>".
bool resume_range_matches(std::string_view range, std::uint64_t existing, std::uint64_t size);

}  // namespace downloads
