// libFuzzer entry point for the URL parser: the input is a URL, or a base
// and a reference split at the first NUL byte. A URL that parses (or a
// resolved one) writes out as a text that parses back to the same parts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/url.hpp"
#include "scratch_folder.hpp"

namespace {

bool same(const platform::Url& a, const platform::Url& b) {
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password &&
         a.host == b.host && a.port == b.port && a.path == b.path && a.query == b.query &&
         a.fragment == b.fragment;
}

void check_round_trip(const platform::Url& url) {
  const std::string text = url.text();
  const auto again = platform::parse_url(text);
  if (!again || !same(*again, url) || again->text() != text) fuzz::broken_promise();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const auto url = platform::parse_url(input.substr(0, nul));
  if (!url) {
    if (url.error() != "Invalid URL.") fuzz::broken_promise();
    return 0;
  }
  check_round_trip(*url);
  if (nul == std::string_view::npos) return 0;
  const auto resolved = platform::resolve_url(*url, input.substr(nul + 1));
  if (resolved) check_round_trip(*resolved);
  return 0;
}
