/*
 * Reads a reply's head one line per call, keeping everything between calls in the caller's
 * HeadReading.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/http.hpp"

namespace platform::http {

bool read_head_line(std::string_view line, HeadReading& head) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A transfer can bring several heads, such as an interim 100 before the 200; fields of the
    // earlier one must not remain.
    head.headers.clear();
    const auto sp = line.find(' ');
    head.status = 0;
    if (sp != std::string_view::npos) {
      // The digits after the version, as strtol reads them from there.
      const std::string rest(line.substr(sp + 1));
      // For "HTTP/1.1 200 OK" this parses "200 OK" and stops at the blank, giving 200; without
      // digits it gives 0.
      head.status = std::strtol(rest.c_str(), nullptr, 10);
    }
    return false;
  }
  if (line.empty()) return true;
  const auto colon = line.find(':');
  // A line without a colon is skipped.
  if (colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    head.headers.emplace_back(std::move(name), std::string(value));
  }
  return false;
}

}  // namespace platform::http
