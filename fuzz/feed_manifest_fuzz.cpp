// libFuzzer entry point for the update feed's reply: the body of a
// successful request, read for a launcher of a fixed version. An offer is
// of a newer version whose text reads back as that version, at an absolute
// URL, and the manifest it keeps makes the same offer again (the stored
// offer is rebuilt from it after a restart).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher_updates/release_manifest.hpp"
#include "platform/url.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto running = *launcher_updates::parse_semantic_version("0.15.11");
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto offer = launcher_updates::read_feed_reply(body, running);
  if (!offer) {
    if (offer.error().empty()) fuzz::broken_promise();
    return 0;
  }
  if (!*offer) return 0;
  const auto& update = **offer;
  if (launcher_updates::precedence(update.version, running) != std::strong_ordering::greater)
    fuzz::broken_promise();
  const auto version = launcher_updates::parse_semantic_version(update.version_text);
  if (!version || *version != update.version) fuzz::broken_promise();
  if (update.platform_key != launcher_updates::PLATFORM_KEY ||
      !platform::parse_url(update.download_url))
    fuzz::broken_promise();
  const auto again = launcher_updates::offered_update(update.release, running);
  if (!again || !*again || (*again)->version != update.version ||
      (*again)->download_url != update.download_url || (*again)->signature != update.signature)
    fuzz::broken_promise();
  return 0;
}
