/*
 * Answers the "collectible_request" command in two phases. Under the Core lock, decide() either
 * settles the action on the spot or hands back the data and token to send. The lock is then
 * released and the request runs on the blocking pool. Only a "connect" reply takes the lock again,
 * to store the new session in core.community_session, which later actions read their token from.
 * Other replies go back to the caller as they came.
 */
#include "hub/collectible_account.hpp"

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "core/core.hpp"
#include "core/offline_mode.hpp"
#include "hub/collectibles_request.hpp"
#include "hub/registration.hpp"
#include "platform/play_clock.hpp"
#include "progress/progress_observations.hpp"
#include "progress/progress_sync.hpp"

namespace hub {
namespace {

json::Value connected(bool yes) {
  return json::Value::object({{"connected", yes}});
}

// The type is tested before the text is read, so get_ref is reached only for a string.
bool has_connect_code(const json::Value& data) {
  if (!data.is_object()) return false;
  const auto code = data.find("code");
  return code != data.end() && code->is_string() &&
         is_lower_hex_64(code->get_ref<const std::string&>());
}

// Gives none for a reply that is no object, lacks "token" or holds one of the wrong form, so the
// caller has a single case to refuse.
std::optional<std::string> reply_token(const json::Value& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto token = reply.find("token");
  if (token == reply.end() || !token->is_string() ||
      !is_lower_hex_64(token->get_ref<const std::string&>()))
    return std::nullopt;
  return token->get<std::string>();
}

// What the locked part decided: an answer at once, or a request to send.
struct Decision {
  // When set, this ends the command and the other two members are ignored.
  std::optional<Result<json::Value>> answer;
  json::Value data;
  // Stays empty for "connect", which is sent without a session.
  std::optional<std::string> token;
};

// Must run with the Core lock held, since it reads the journal and may clear the session. The
// order of the tests matters: "disconnect" comes before the offline and expiry tests so that
// neither can stop it.
Decision decide(runtime::Core& core, const std::string& action, json::Value data,
                const CollectibleServices& services) {
  if (action == "progress-sync") {
    // The caller's data is replaced by observations from the journal. Only the first
    // SYNC_BATCH_LIMIT of them go into this request.
    auto all = progress::collect_progress_observations(core.automatic_progress.journal);
    if (all.size() > progress::SYNC_BATCH_LIMIT) all.resize(progress::SYNC_BATCH_LIMIT);
    data = json::Value::object({{"observations", json::Value(std::move(all))}});
  }
  if (action == "progress") return {fail(std::string(MANUAL_CLAIMS_REFUSED)), {}, {}};
  auto& session = core.community_session;
  if (action == "disconnect") {
    // Revoking is the user's intent, online or not, expired or not; the
    // notice carries only the token being revoked and nobody waits for it.
    if (session) {
      // The job may outlive this call and the session is cleared right after, so it captures its
      // own copies of the sender and the token.
      services.detach([send = services.send, token = (*session)->token] {
        (void)send("disconnect", json::Value::object(), token);
      });
      session = std::nullopt;
    }
    return {connected(false), {}, {}};
  }
  if (core::offline_mode(core)) {
    if (action == "snapshot") return {connected(false), {}, {}};
    return {fail(std::string(COLLECTION_OFFLINE)), {}, {}};
  }
  // A session counts as expired at the very instant of expires_at. Clearing it here lets the tests
  // below treat expired and absent alike.
  if (session && services.clock->monotonic_now() >= (*session)->expires_at) session = std::nullopt;
  if (action == "connect") {
    if (!has_connect_code(data)) return {fail(std::string(CONNECT_CODE_INVALID)), {}, {}};
    return {std::nullopt, std::move(data), std::nullopt};
  }
  if (!session) {
    // A snapshot without a session is an ordinary answer, not a failure; other actions fail here.
    if (action == "snapshot") return {connected(false), {}, {}};
    return {fail(std::string(COLLECTION_NOT_CONNECTED)), {}, {}};
  }
  return {std::nullopt, std::move(data), (*session)->token};
}

}  // namespace

CollectibleServices default_collectible_services() {
  return {&platform::play_clock(), &send_collectibles_request, &commands::spawn_blocking_job};
}

Result<json::Value> collectible_request_body(const commands::SharedCore& store, std::string action,
                                             json::Value data,
                                             const CollectibleServices& services) {
  Decision decision;
  {
    // This inner scope frees the lock before the request, which may block for as long as the
    // network takes.
    auto core = TRY(store->lock());
    decision = decide(*core, action, std::move(data), services);
  }
  if (decision.answer) return std::move(*decision.answer);

  // The action is copied, not moved, because it is compared again after the reply.
  auto reply = TRY(commands::run_blocking<json::Value>(
      [send = services.send, action, data = std::move(decision.data),
       token = std::move(decision.token)] { return send(action, data, token); },
      COLLECTION_INTERRUPTED));
  if (action != "connect") return reply;

  auto token = reply_token(reply);
  // Refusing here leaves an already stored session untouched.
  if (!token) return fail(std::string(ACCOUNT_CONNECTION_INVALID));
  auto core = TRY(store->lock());
  // The lifetime counts from the moment the reply is stored, on the same monotonic clock that
  // decide() compares with.
  core->community_session =
      CommunitySession{std::move(*token), services.clock->monotonic_now() +
                                              std::chrono::seconds(SESSION_LIFETIME_SECS)};
  return connected(true);
}

void register_collectible_account(runtime::Registry& registry) {
  // The progress pass reports its unlocks through this account's request.
  registry.add<progress::CollectiblesSends>([](const std::string& action, const json::Value& data,
                                               const std::optional<std::string>& token) {
    // This path does not pass through decide(), so the token is whatever the caller supplies.
    return send_collectibles_request(action, data, token);
  });
  registry.add<commands::Commands>(commands::async_command(
      "collectible_request",
      commands::params(commands::store, commands::text("action"), commands::json_value("data")),
      [](commands::SharedCore store, std::string action, json::Value data) {
        return collectible_request_body(store, std::move(action), std::move(data),
                                        default_collectible_services());
      }));
}

}  // namespace hub
