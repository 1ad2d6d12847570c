#pragma once
// The launcher's only speaker of GitHub's releases API: the client every
// GitHub request uses (metadata and package downloads) and the fetch of the
// newest release of one catalogue project on its recipe's channel.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/release_info.hpp"
#include "platform/http.hpp"
#include "releases/github_records.hpp"
#include "runtime/result.hpp"

namespace releases {

inline constexpr std::chrono::seconds RELEASE_CONNECT_TIMEOUT_SECS{15};
inline constexpr std::chrono::seconds RELEASE_METADATA_TIMEOUT_SECS{35};
inline constexpr std::chrono::seconds RELEASE_DOWNLOAD_TIMEOUT_SECS{600};
inline constexpr std::size_t MAX_RELEASE_REDIRECTS = 5;
inline constexpr std::size_t MAX_RELEASE_METADATA_BYTES = 2 * 1024 * 1024;
inline constexpr int PRERELEASE_PAGE_SIZE = 10;

// "lanternoak/0.8.0 (+<web service origin>)": the version is fixed, it does
// not follow the application's.
std::string release_user_agent();

// What a release client is for: GitHub's API (metadata) or a package
// download. Each keeps to its own hosts and has its own request time limit.
enum class ReleaseUse { metadata, download };

// Follow, or refuse with "Unapproved release redirect": at most five
// redirects, https only, no user info, no explicit port, and only GitHub's
// API host (metadata) or its web and two release-asset hosts (downloads).
Status approve_release_redirect(const platform::Url& next, const std::vector<std::string>& visited,
                                ReleaseUse use);

// A new client each call; "Could not initialise the HTTPS client." when the
// HTTP layer cannot be set up.
// `request_timeout` replaces the client's usual one (tests use a short one).
Result<std::unique_ptr<platform::http::Client>> build_release_client(
    ReleaseUse use, std::optional<std::chrono::milliseconds> request_timeout = std::nullopt);

// The request suffix after "/releases/" for a recipe channel.
std::string_view release_request_suffix(std::string_view channel);

// The first non-draft release with an asset matching the game's recipe, in
// GitHub's order; none when no release qualifies.
std::optional<GitHubRelease> pick_prerelease(std::vector<GitHubRelease> releases,
                                             std::string_view game_id);

// The body of a successful reply for `game_id`'s newest release: on the
// prerelease channel a list, of which pick_prerelease takes one, else one
// release; validated into a ReleaseInfo.
Result<catalogue::ReleaseInfo> read_release_reply(std::string_view game_id, std::string_view body,
                                                  std::uint64_t now_millis);

// One request for the newest release of `game_id`, validated into a
// ReleaseInfo, or the failure sentence for the page.
Result<catalogue::ReleaseInfo> fetch_latest_release(
    std::string_view game_id, std::chrono::milliseconds timeout = RELEASE_METADATA_TIMEOUT_SECS);

}  // namespace releases
