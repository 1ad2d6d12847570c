// libFuzzer entry point for GitHub's release reply: the first byte picks a
// catalogue project (one on the prerelease channel among them), the rest is
// the reply's body. What the reader accepts holds only assets that asset
// selection vouches for, and reads back from the release cache's form as
// the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "releases/release_client.hpp"
#include "releases/release_validation.hpp"
#include "scratch_folder.hpp"

namespace {

// Plain, on the prerelease channel, with a dependency, with a pinned
// digest, on the nightly channel, and a game the catalogue lacks.
constexpr std::string_view GAMES[] = {"zelda64",
                                      "sd-gundam-dimension-war-recompiled",
                                      "sonic-mania-decompilation",
                                      "rigelengine",
                                      "openenroth",
                                      "no-such-game"};

bool is_lower_hex_64(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view game = GAMES[data[0] % std::size(GAMES)];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto release = releases::read_release_reply(game, body, 1'700'000'000'000);
  if (!release) {
    if (release.error().empty()) fuzz::broken_promise();
    return 0;
  }
  if (release->game_id != game || release->assets.size() > releases::MAX_RELEASE_ASSETS ||
      release->tag.size() > releases::MAX_RELEASE_TAG_BYTES)
    fuzz::broken_promise();
  const auto repository = releases::parse_bundled_repository(game);
  if (!repository) fuzz::broken_promise();
  for (const auto& asset : release->assets) {
    if (asset.name.size() > releases::MAX_ASSET_NAME_BYTES ||
        asset.size < releases::MIN_MANAGED_ASSET_BYTES ||
        asset.size > releases::MAX_MANAGED_ASSET_BYTES ||
        !releases::is_release_download_url(asset.url, *repository))
      fuzz::broken_promise();
    if (asset.sha256 && !is_lower_hex_64(*asset.sha256)) fuzz::broken_promise();
    if (asset.managed && !asset.sha256) fuzz::broken_promise();
  }
  const auto text = json::write_text(*release, json::Form::compact);
  if (!text) fuzz::broken_promise();
  const auto again = json::read_text<catalogue::ReleaseInfo>(*text);
  if (!again || *again != *release) fuzz::broken_promise();
  return 0;
}
