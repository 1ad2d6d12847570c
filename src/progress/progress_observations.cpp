/*
 * Turns the journal's unlocks into JSON observations and picks the next batch that an account has
 * not reported. The sync step collects the observations, hashes the session token and filters
 * against the set of synced keys; the keys returned with a batch join that set only once its send
 * succeeds. Nothing here changes the journal or the set.
 */
#include "progress/progress_observations.hpp"

#include "json/writer.hpp"
#include "text/sha256.hpp"

namespace progress {
namespace {

std::string json_text(std::string_view text) {
  auto written = json::write(json::Value(std::string(text)), json::Form::compact);
  return written ? std::move(*written) : std::string("\"\"");
}

}  // namespace

json::Value observation_to_json(std::string_view game_id, std::string_view achievement_id,
                                const Unlock& unlock) {
  json::Value out = json::Value::object();
  json::append_member(out, "achievementId", std::string(achievement_id));
  json::append_member(out, "adapterId", unlock.adapter_id);
  json::append_member(out, "adapterVersion", unlock.adapter_version);
  json::append_member(out, "gameId", std::string(game_id));
  return out;
}

std::vector<json::Value> collect_progress_observations(const AutomaticProgressDocument& journal) {
  std::vector<json::Value> out;
  for (const auto& [game_id, unlocks] : journal.unlocked)
    for (const auto& [achievement_id, unlock] : unlocks)
      out.push_back(observation_to_json(game_id, achievement_id, unlock));
  return out;
}

std::string account_key(std::string_view session_token) {
  return text::sha256_hex(session_token);
}

// Quoting keeps the parts apart: game `a:b` with achievement `c` ends in `"a:b":"c"`, game `a`
// with `b:c` in `"a":"b:c"`; joined bare, both would end in `a:b:c`.
std::string synced_key(std::string_view account, std::string_view game_id,
                       std::string_view achievement_id) {
  return std::string(account) + ":" + json_text(game_id) + ":" + json_text(achievement_id);
}

UnsyncedBatch filter_unsynced_observations(const std::vector<json::Value>& observations,
                                           std::string_view account,
                                           const std::set<std::string>& synced, std::size_t limit) {
  UnsyncedBatch batch;
  for (const auto& observation : observations) {
    // Only unsynced entries count towards the limit: with a limit of 50 and the first 50 of 120
    // synced, the call skips those and returns the following 50.
    if (batch.observations.size() >= limit) break;
    auto key = synced_key(account, observation.at("gameId").get<std::string>(),
                          observation.at("achievementId").get<std::string>());
    if (synced.contains(key)) continue;
    batch.observations.push_back(observation);
    batch.keys.push_back(std::move(key));
  }
  return batch;
}

}  // namespace progress
