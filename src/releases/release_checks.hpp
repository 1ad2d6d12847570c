#pragma once
// The release checks behind the page's commands: the blocking halves, which
// fetch without the Core lock and take it again only to store each release.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/release_info.hpp"
#include "commands/core_state.hpp"
#include "json/record.hpp"
#include "runtime/result.hpp"

namespace releases {

// Reply of the two release checks over several games.
struct ReleaseCheckSummary {
  std::uint64_t checked = 0;
  std::uint64_t available = 0;
  std::vector<std::string> errors;
};

}  // namespace releases

template <>
struct json::Record<releases::ReleaseCheckSummary> {
  static constexpr std::string_view name = "ReleaseCheckSummary";
  static constexpr auto fields =
      std::make_tuple(json::required("checked", &releases::ReleaseCheckSummary::checked),
                      json::required("available", &releases::ReleaseCheckSummary::available),
                      json::required("errors", &releases::ReleaseCheckSummary::errors));
};

namespace releases {

Result<catalogue::ReleaseInfo> check_release_blocking(const commands::SharedCore& store,
                                                      const std::string& game_id);

// `ids` in the order to check them (the followed games in game-id order).
Result<releases::ReleaseCheckSummary> check_followed_releases_blocking(
    const commands::SharedCore& store, const std::vector<std::string>& ids);

// Every library entry with a managed installation; one request per
// repository and channel.
Result<releases::ReleaseCheckSummary> check_all_updates_blocking(const commands::SharedCore& store);

}  // namespace releases
