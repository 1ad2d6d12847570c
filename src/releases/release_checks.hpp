#pragma once
// The release checks behind the page's commands: the blocking halves, which
// fetch without the Core lock and take it again only to store each release.
#include <string>
#include <vector>

#include "catalogue/release_info.hpp"
#include "commands/core_state.hpp"
#include "core/reply_records.hpp"
#include "runtime/result.hpp"

namespace releases {

Result<ReleaseInfo> check_release_blocking(const commands::SharedCore& store,
                                           const std::string& game_id);

// `ids` in the order to check them (the followed games in game-id order).
Result<runtime::ReleaseCheckSummary> check_followed_releases_blocking(
    const commands::SharedCore& store, const std::vector<std::string>& ids);

// Every library entry with a managed installation; one request per
// repository and channel.
Result<runtime::ReleaseCheckSummary> check_all_updates_blocking(const commands::SharedCore& store);

}  // namespace releases
