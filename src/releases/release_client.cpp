/*
 * Turns a game id into a validated release with one send to GitHub's API. fetch_latest_release
 * builds the address from the game's repository and channel, sends it through a client whose
 * redirects pass approve_release_redirect, and words each kind of failure for the page.
 * read_release_reply then parses the body and hands the release to validate_github_release. Both
 * steps look up the channel and must agree on it, because it decides whether the address asks for
 * a list or for one release.
 */
#include "releases/release_client.hpp"

#include "catalogue/installer_registry.hpp"
#include "config/application_config.hpp"
#include "documents/unix_millis.hpp"
#include "releases/github_hosts.hpp"
#include "releases/release_validation.hpp"

namespace releases {

std::string release_user_agent() {
  return "lanternoak/0.8.0 (+" + std::string(config::WEB_SERVICE_ORIGIN) + ")";
}

Status approve_release_redirect(const platform::Url& next, const std::vector<std::string>& visited,
                                ReleaseUse use) {
  const auto refuse = [] { return fail("Unapproved release redirect"); };
  // Five earlier addresses still pass; a sixth makes the redirect refused.
  if (visited.size() > MAX_RELEASE_REDIRECTS) return refuse();
  if (next.scheme != "https") return refuse();
  if (!next.username.empty() || next.password) return refuse();
  if (next.port) return refuse();
  if (next.host.empty()) return refuse();
  // Hosts are compared whole, so a subdomain of an approved host is refused unless it is itself
  // one of the names listed here.
  if (use == ReleaseUse::metadata) {
    if (next.host != GITHUB_API_HOST) return refuse();
  } else if (next.host != GITHUB_WEB_HOST && next.host != GITHUB_ASSET_HOST &&
             next.host != GITHUB_RELEASE_ASSET_HOST) {
    return refuse();
  }
  return {};
}

Result<std::unique_ptr<platform::http::Client>> build_release_client(
    ReleaseUse use, std::optional<std::chrono::milliseconds> request_timeout) {
  platform::http::ClientOptions options;
  options.user_agent = release_user_agent();
  options.connect_timeout = RELEASE_CONNECT_TIMEOUT_SECS;
  // Without a given limit, metadata gets 35 seconds and a download 600. The connect limit of 15
  // seconds stays the same in either case.
  options.request_timeout = request_timeout.value_or(
      use == ReleaseUse::metadata ? RELEASE_METADATA_TIMEOUT_SECS : RELEASE_DOWNLOAD_TIMEOUT_SECS);
  // `use` is captured by value because the policy runs during later sends, after this function has
  // returned.
  options.redirect_policy = [use](const platform::Url& next,
                                  const std::vector<std::string>& visited) {
    return approve_release_redirect(next, visited, use);
  };
  auto client = platform::http::build_client(std::move(options));
  if (!client) return fail("Could not initialise the HTTPS client.");
  return std::move(*client);
}

// Only "prerelease" asks for a list, here of up to ten releases, and read_release_reply expects a
// list for that channel alone. A name not tested here, such as "stable", gets "latest".
std::string_view release_request_suffix(std::string_view channel) {
  if (channel == "prerelease") return "?per_page=10";
  if (channel == "nightly") return "tags/nightly";
  return "latest";
}

// Tests asset names only. Size, address and upload state are judged later by select_release_asset,
// so a picked release can still end up with no assets. The list is taken by value so that the
// chosen release can be moved out.
std::optional<GitHubRelease> pick_prerelease(std::vector<GitHubRelease> list,
                                             std::string_view game_id) {
  const catalogue::Support* support = catalogue::find_installer_support(game_id);
  if (!support || !support->recipe) return std::nullopt;
  for (auto& release : list) {
    if (release.draft) continue;
    for (const auto& asset : release.assets)
      if (asset_matches_recipe(*support->recipe, asset.name)) return std::move(release);
  }
  return std::nullopt;
}

Result<catalogue::ReleaseInfo> fetch_latest_release(std::string_view game_id,
                                                    std::chrono::milliseconds timeout) {
  auto repository = TRY(parse_bundled_repository(game_id));
  const catalogue::Support* support = catalogue::find_installer_support(game_id);
  // A game without a recipe is treated as stable, which matches the single release that
  // read_release_reply expects for it.
  const std::string channel = support && support->recipe ? support->recipe->channel : "stable";
  const std::string url = std::string(GITHUB_API_ORIGIN) + "/repos/" + repository + "/releases/" +
                          std::string(release_request_suffix(channel));

  auto client = TRY(build_release_client(ReleaseUse::metadata, timeout));
  platform::http::Request request;
  request.url = url;
  request.headers = {{"Accept", "application/vnd.github+json"},
                     {"X-GitHub-Api-Version", "2022-11-28"}};
  platform::http::CappedBody body(MAX_RELEASE_METADATA_BYTES);
  auto response = client->send(request, platform::http::capped_sink(body));
  if (!response) return fail("Could not reach GitHub. Check the connection and try again.");
  // The status is judged before the body, so an error reply that is also too large is reported by
  // its status.
  const long status = response->status;
  if (status == 403 || status == 429)
    return fail(
        "GitHub's public request limit was reached. Cached release information is still "
        "available.");
  if (status == 404)
    return fail(
        "The developer has not published a release on this project's selected channel yet.");
  if (status < 200 || status > 299)
    return fail("GitHub returned HTTP " + std::to_string(status) + ".");
  // Tested before body_end, so a reply over the limit is reported as too large even if its body
  // also ended in failure.
  if (body.over_limit()) return fail("Release metadata exceeds its size limit.");
  if (response->body_end == platform::http::BodyEnd::failed)
    return fail("Could not read release information.");

  return read_release_reply(game_id, body.bytes, documents::now_unix_millis());
}

// Makes no request and takes the time as an argument, so its result depends on the given text, the
// time and the game's catalogue data.
Result<catalogue::ReleaseInfo> read_release_reply(std::string_view game_id, std::string_view body,
                                                  std::uint64_t now_millis) {
  const catalogue::Support* support = catalogue::find_installer_support(game_id);
  GitHubRelease release;
  if (support && support->recipe && support->recipe->channel == "prerelease") {
    auto list = json::read_text<std::vector<GitHubRelease>>(body);
    if (!list) return fail("GitHub returned invalid release information.");
    auto picked = pick_prerelease(std::move(*list), game_id);
    if (!picked) return fail("No downloadable build on this channel.");
    release = std::move(*picked);
  } else {
    auto one = json::read_text<GitHubRelease>(body);
    if (!one) return fail("GitHub returned invalid release information.");
    release = std::move(*one);
  }
  return validate_github_release(game_id, std::move(release), now_millis);
}

}  // namespace releases
