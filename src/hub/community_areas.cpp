/*
 * Maps an area and an action to an HTTP method and a body limit, then passes the request on. The
 * tables hold the fixed part, one per area, gathered in AREAS. route_area_action() looks an action
 * up and applies the few exceptions that depend on the data or on a single action. The public send
 * functions each fix one area name and share send_area_action(), which sends nothing for an action
 * its area does not list.
 */
#include "hub/community_areas.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "hub/community_request.hpp"

namespace hub {
namespace {

// One table row. Both views point at string literals, so a method taken from a row stays valid
// after the lookup.
struct Action {
  std::string_view name;
  std::string_view method;
};

// Named once so that the tables and hub_method() hand out the same spellings.
constexpr std::string_view GET = "GET", POST = "POST", PUT = "PUT";

// "profile" and "avatar" choose by the data (see hub_method).
constexpr std::array HUB_ACTIONS{Action{"profile", GET},    Action{"avatar", GET},
                                 Action{"report", POST},    Action{"snapshot", GET},
                                 Action{"moderate", POST},  Action{"moderation", GET}};

// The lookup stops at the first row with a matching name, so a name should appear once per table;
// the order of rows is otherwise free.
constexpr std::array FORUMS_ACTIONS{
    Action{"watch", GET},         Action{"thread", GET},         Action{"lookup", GET},
    Action{"snapshot", GET},      Action{"moderation", GET},     Action{"lock", POST},
    Action{"read", POST},         Action{"reply", POST},         Action{"create", POST},
    Action{"report", POST},       Action{"resolve", POST},       Action{"moderate", POST},
    Action{"edit-post", POST},    Action{"subscribe", POST},     Action{"edit-thread", POST},
    Action{"delete-post", POST},  Action{"delete-thread", POST}};

// Names belong to their area: "lookup" is listed here and for forums, but "watch" is not, so a
// "watch" sent to friends is unknown.
constexpr std::array FRIENDS_ACTIONS{
    Action{"lookup", GET},   Action{"request", GET},  Action{"snapshot", GET},
    Action{"send", POST},    Action{"block", POST},   Action{"accept", POST},
    Action{"cancel", POST},  Action{"remove", POST},  Action{"report", POST},
    Action{"decline", POST}, Action{"unblock", POST}};

// A new action needs its row here before it can be sent; until then it is answered with the area's
// unknown-action text.
constexpr std::array MESSAGES_ACTIONS{
    Action{"watch", GET},    Action{"lookup", GET},    Action{"thread", GET},
    Action{"request", GET},  Action{"snapshot", GET},  Action{"moderation", GET},
    Action{"ack", POST},     Action{"send", POST},     Action{"block", POST},
    Action{"report", POST},  Action{"unblock", POST},  Action{"moderate", POST}};

// Methods here do not depend on the data. "media-upload" is the one row whose body limit differs
// from the area's, see route_area_action().
constexpr std::array CREATORS_ACTIONS{
    Action{"space", GET},              Action{"media", GET},
    Action{"lookup", GET},             Action{"claims", GET},
    Action{"members", GET},            Action{"updates", GET},
    Action{"request", GET},            Action{"snapshot", GET},
    Action{"projects", GET},           Action{"transfers", GET},
    Action{"moderation", GET},         Action{"media-list", GET},
    Action{"invitations", GET},        Action{"team-pending", GET},
    Action{"invite", POST},            Action{"credit", POST},
    Action{"follow", POST},            Action{"report", POST},
    Action{"unfollow", POST},          Action{"space-save", POST},
    Action{"ack-update", POST},        Action{"page-submit", POST},
    Action{"update-save", POST},       Action{"review-page", POST},
    Action{"space-create", POST},      Action{"claim-submit", POST},
    Action{"member-leave", POST},      Action{"review-claim", POST},
    Action{"media-upload", POST},      Action{"media-remove", POST},
    Action{"page-withdraw", POST},     Action{"space-restore", POST},
    Action{"space-archive", POST},     Action{"invite-revoke", POST},
    Action{"member-remove", POST},     Action{"update-delete", POST},
    Action{"claim-withdraw", POST},    Action{"invite-respond", POST},
    Action{"update-publish", POST},    Action{"moderate-space", POST},
    Action{"resolve-report", POST},    Action{"space-unpublish", POST},
    Action{"space-republish", POST},   Action{"transfer-create", POST},
    Action{"transfer-cancel", POST},   Action{"moderate-update", POST},
    Action{"transfer-respond", POST},  Action{"update-unpublish", POST}};

// "media" is listed for reading only; with no upload action here, the area's single limit covers
// every row.
constexpr std::array CURATORS_ACTIONS{
    Action{"space", GET},                     Action{"media", GET},
    Action{"request", GET},                   Action{"snapshot", GET},
    Action{"projects", GET},                  Action{"moderation", GET},
    Action{"recommendations", GET},           Action{"ack", POST},
    Action{"enable", POST},                   Action{"follow", POST},
    Action{"report", POST},                   Action{"credit", POST},
    Action{"unfollow", POST},                 Action{"page-save", POST},
    Action{"page-submit", POST},              Action{"review-page", POST},
    Action{"page-archive", POST},             Action{"page-restore", POST},
    Action{"page-withdraw", POST},            Action{"moderate-page", POST},
    Action{"page-unpublish", POST},           Action{"resolve-report", POST},
    Action{"recommendation-save", POST},      Action{"recommendation-submit", POST},
    Action{"review-recommendation", POST},    Action{"recommendation-withdraw", POST},
    Action{"moderate-recommendation", POST}};

// The span only refers to one of the tables above. They have static storage, so it stays valid for
// the whole run.
struct Area {
  std::string_view name;
  std::span<const Action> actions;
  std::size_t body_limit;
  std::string_view unknown_action;
};

// Limits are in bytes of the request body and vary widely: 16,000 for friends, 1,600,000 for hub.
constexpr std::array AREAS{
    Area{"hub", HUB_ACTIONS, 1'600'000, "Unknown community action."},
    Area{"forums", FORUMS_ACTIONS, 65'000, "Unknown discussion action."},
    Area{"friends", FRIENDS_ACTIONS, 16'000, "Unknown Friends action."},
    Area{"messages", MESSAGES_ACTIONS, 20'000, "Unknown Messages action."},
    Area{"creators", CREATORS_ACTIONS, 64'000, "Unknown Creator workspace action."},
    Area{"curators", CURATORS_ACTIONS, 64'000, "Unknown Curator action."}};

// Replaces the 64,000 of the creators area for "media-upload" alone, and equals the limit of the
// hub area.
constexpr std::size_t MEDIA_UPLOAD_BODY_LIMIT = 1'600'000;

// Precondition: the name is one of those in AREAS. The result of the search is dereferenced
// directly, and past the end there is no row to refer to.
const Area& area_named(std::string_view name) {
  return *std::ranges::find(AREAS, name, &Area::name);
}

// A member counts whatever its value, null included; data that is not an
// object has none (and is refused by the request's data check).
bool has_member(const json::Value& data, const char* name) {
  // The object test comes first, so contains() is asked only of an object.
  return data.is_object() && data.contains(name);
}

// Picks the method from the members present. "profile" with {"revision": null} gives PUT and with
// {} gives the listed GET; "avatar" with {"remove": true} gives POST. Any other action keeps its
// listed method.
std::string_view hub_method(std::string_view action, std::string_view listed,
                            const json::Value& data) {
  if (action == "profile" && has_member(data, "revision")) return PUT;
  if (action == "avatar" && (has_member(data, "image") || has_member(data, "remove"))) return POST;
  return listed;
}

Result<json::Value> send_area_action(std::string_view area_name, const std::string& action,
                                     const json::Value& data,
                                     const std::optional<std::string>& session_token) {
  // Routing comes before the request's own data check, so an unknown action is reported as such
  // even when its data is also unusable.
  const auto route = route_area_action(area_name, action, data);
  if (!route) return fail(std::string(area_named(area_name).unknown_action));
  return send_community_request(area_name, action, route->method, data, session_token,
                                route->body_limit);
}

}  // namespace

// Needs no network, so the routing can be examined on its own. For creators, "media-upload" gives
// POST with 1,600,000 and "media-list" gives GET with 64,000; an unlisted action gives none.
std::optional<AreaRoute> route_area_action(std::string_view area_name, std::string_view action,
                                           const json::Value& data) {
  const Area& area = area_named(area_name);
  const auto found = std::ranges::find(area.actions, action, &Action::name);
  if (found == area.actions.end()) return std::nullopt;
  AreaRoute route{found->method, area.body_limit};
  // Only the hub area has actions whose method follows the data. Without the area test, a
  // "profile" or "avatar" row added elsewhere would be changed too.
  if (area.name == "hub") route.method = hub_method(action, found->method, data);
  // Tested on both area and action, so the larger limit cannot spread to other creators actions.
  if (area.name == "creators" && action == "media-upload") route.body_limit = MEDIA_UPLOAD_BODY_LIMIT;
  return route;
}

// This and the five functions below have the exact signature of AreaFunction, so a plain pointer
// to each can stand in a constant table. They differ only in the area name, which must match an
// entry of AREAS.
Result<json::Value> send_hub_action(const std::string& action, const json::Value& data,
                                    const std::optional<std::string>& session_token) {
  return send_area_action("hub", action, data, session_token);
}
Result<json::Value> send_forums_action(const std::string& action, const json::Value& data,
                                       const std::optional<std::string>& session_token) {
  return send_area_action("forums", action, data, session_token);
}
Result<json::Value> send_friends_action(const std::string& action, const json::Value& data,
                                        const std::optional<std::string>& session_token) {
  return send_area_action("friends", action, data, session_token);
}
Result<json::Value> send_messages_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token) {
  return send_area_action("messages", action, data, session_token);
}
Result<json::Value> send_creators_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token) {
  return send_area_action("creators", action, data, session_token);
}
Result<json::Value> send_curators_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token) {
  return send_area_action("curators", action, data, session_token);
}

}  // namespace hub
