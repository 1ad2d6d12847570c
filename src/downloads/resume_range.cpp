#include "downloads/resume_range.hpp"

#include <algorithm>

namespace downloads {

// "content-range" as the resume check reads it: visible ASCII and tabs only,
// anything else counts as no header.
std::string content_range(const platform::http::Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (name != "content-range") continue;
    const bool clean = std::all_of(value.begin(), value.end(),
                                   [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
    return clean ? value : std::string();
  }
  return {};
}

bool resume_range_matches(std::string_view range, std::uint64_t existing, std::uint64_t size) {
  const std::string head = "bytes " + std::to_string(existing) + "-";
  const std::string tail = "/" + std::to_string(size);
  return range.size() >= head.size() + tail.size() && range.starts_with(head) &&
         range.ends_with(tail);
}

}  // namespace downloads
