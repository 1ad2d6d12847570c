#pragma once
// The release manifest the feed serves ("/testers/latest.json") and the
// offer the updater makes of it: the version rule (only a newer version is
// offered) and the platform entry this build takes.
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "launcher_updates/semantic_version.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

// The one platform entry this build uses: a single x86-64 Linux executable.
inline constexpr std::string_view PLATFORM_KEY = "linux-x86_64";

struct FeedUpdate {
  SemanticVersion version;
  std::string version_text;  // normalised, without a leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string platform_key;
  std::string download_url;
  std::string signature;
  json::Value release;  // the manifest as received
};

// The offer a manifest makes to a launcher running `running`: none when its
// version is not newer (its platform entries are then not looked at). Fails
// (with a technical text callers replace) when the value is not a valid
// manifest or holds no entry for this build.
Result<std::optional<FeedUpdate>> offered_update(const json::Value& release,
                                                 const SemanticVersion& running);

// A feed reply's body: "The feed's reply is not JSON.", or the offer of the
// manifest it holds.
Result<std::optional<FeedUpdate>> read_feed_reply(std::string_view body,
                                                  const SemanticVersion& running);

}  // namespace launcher_updates
