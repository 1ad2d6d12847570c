#pragma once
// Unlocks as the web service's collectibles area hears of them, and the keys
// that mark one as reported for one account.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "progress/automatic_progress_document.hpp"

namespace progress {

inline constexpr std::size_t SYNC_BATCH_LIMIT = 50;

// {"achievementId", "adapterId", "adapterVersion", "gameId"}: the detection
// time and the save digest stay local.
json::Value observation_to_json(std::string_view game_id, std::string_view achievement_id,
                                const Unlock& unlock);

// Every unlock of the journal, by game id and then achievement id (bytewise).
std::vector<json::Value> collect_progress_observations(const AutomaticProgressDocument& journal);

// The lower-case hex SHA-256 of the token: keys of one account never match
// another's, and the token itself is never kept in them.
std::string account_key(std::string_view session_token);

// account key + ":" + the game id as a JSON text + ":" + the achievement id likewise.
std::string synced_key(std::string_view account, std::string_view game_id,
                       std::string_view achievement_id);

struct UnsyncedBatch {
  std::vector<json::Value> observations;
  std::vector<std::string> keys;  // the synced keys of `observations`, in order
};

// The first `limit` observations whose keys are not in `synced`.
UnsyncedBatch filter_unsynced_observations(const std::vector<json::Value>& observations,
                                           std::string_view account,
                                           const std::set<std::string>& synced, std::size_t limit);

}  // namespace progress
