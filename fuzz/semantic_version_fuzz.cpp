// libFuzzer entry point for semantic versions: the input is one version
// text, or two split at the first NUL byte. A version that reads writes out
// as a text that reads back as itself, and precedence is an order: equal
// to itself, and the same either way round.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher_updates/semantic_version.hpp"
#include "scratch_folder.hpp"

using launcher_updates::parse_semantic_version;
using launcher_updates::precedence;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string_view first = input.substr(0, nul);
  const auto a = parse_semantic_version(launcher_updates::without_v_prefix(first));
  if (!a) return 0;
  const auto text = a->text();
  const auto again = parse_semantic_version(text);
  if (!again || *again != *a || again->text() != text) fuzz::broken_promise();
  if (precedence(*a, *a) != std::strong_ordering::equal) fuzz::broken_promise();
  if (nul == std::string_view::npos) return 0;
  const auto b = parse_semantic_version(input.substr(nul + 1));
  if (!b) return 0;
  const auto ab = precedence(*a, *b);
  const auto ba = precedence(*b, *a);
  if ((ab == std::strong_ordering::less) != (ba == std::strong_ordering::greater) ||
      (ab == std::strong_ordering::equal) != (ba == std::strong_ordering::equal))
    fuzz::broken_promise();
  return 0;
}
