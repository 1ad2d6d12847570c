#pragma once
// GitHub's hosts as the release client and its checks name them. They are
// compared byte for byte with parsed (lower-case) hosts.
#include <string_view>

namespace releases {

inline constexpr std::string_view GITHUB_API_HOST = "api.github.com";
inline constexpr std::string_view GITHUB_WEB_HOST = "github.com";
// The two user-content hosts that serve release files and stored objects;
// downloads reach them only by redirect from the web host.
inline constexpr std::string_view GITHUB_ASSET_HOST = "objects.githubusercontent.com";
inline constexpr std::string_view GITHUB_RELEASE_ASSET_HOST = "release-assets.githubusercontent.com";

inline constexpr std::string_view GITHUB_API_ORIGIN = "https://api.github.com";
// Repository pages, release pages and asset downloads.
inline constexpr std::string_view GITHUB_WEB_ORIGIN = "https://github.com";

}  // namespace releases
