/*
 * Walks the area's key list rather than the object's members, so the list decides both what
 * reaches the query and in what order. Each value found is turned into text, measured against its
 * key's cap and collected as a pair, and the pairs are encoded together at the end. One value over
 * its cap fails the whole call, while an unusable one is merely skipped.
 */
#include "hub/community_query.hpp"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "json/writer.hpp"
#include "platform/url.hpp"

namespace hub {
namespace {

using Keys = std::span<const std::string_view>;

constexpr std::array<std::string_view, 11> FORUMS_KEYS{
    "id", "project", "q", "after", "before", "tail", "kind", "filter", "status", "key", "post"};
constexpr std::array<std::string_view, 5> FRIENDS_KEYS{"view", "q", "after", "handle", "key"};
constexpr std::array<std::string_view, 8> MESSAGES_KEYS{
    "id", "before", "after", "focus", "q", "handle", "recipientId", "key"};
constexpr std::array<std::string_view, 14> CREATORS_KEYS{
    "id", "spaceId", "slug", "view", "q", "after", "unread",
    "handle", "recipientId", "key", "kind", "status", "state", "reviewId"};
constexpr std::array<std::string_view, 10> CURATORS_KEYS{
    "id", "spaceId", "slug", "view", "q", "after", "unread", "language", "key", "reviewId"};
constexpr std::array<std::string_view, 3> HUB_KEYS{"handle", "q", "after"};

// The "forums" list also serves any area without a list of its own.
Keys allowed_keys(std::string_view area) {
  if (area == "friends") return FRIENDS_KEYS;
  if (area == "messages") return MESSAGES_KEYS;
  if (area == "creators") return CREATORS_KEYS;
  if (area == "curators") return CURATORS_KEYS;
  if (area == "hub") return HUB_KEYS;
  return FORUMS_KEYS;
}

// Bytes are counted before form encoding, so the address can grow longer than the cap: 160 letters
// "é" fill the 320 bytes of `q` and are encoded as 960 characters.
std::size_t value_cap(std::string_view key) {
  if (key == "q") return 320;
  if (key == "after") return 256;
  return 160;
}

std::optional<std::string> query_value(std::string_view area, std::string_view key,
                                       const json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (area == "messages" && (key == "before" || key == "after") && value.is_number()) {
    auto text = json::write(value, json::Form::compact);
    if (text) return std::move(*text);
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> community_query(std::string_view area, const json::Value& data) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Data that is not an object has no members to look up, so it gives an empty query and no
  // failure.
  if (!data.is_object()) return std::string();
  for (const std::string_view key : allowed_keys(area)) {
    const auto member = data.find(std::string(key));
    if (member == data.end()) continue;
    auto value = query_value(area, key, *member);
    if (!value) continue;
    // A value exactly at its cap passes: an `after` of 256 bytes is accepted, one of 257 is not.
    if (value->size() > value_cap(key)) return fail(std::string(SEARCH_TOO_LONG));
    pairs.emplace_back(std::string(key), std::move(*value));
  }
  return platform::form_urlencoded(pairs);
}

}  // namespace hub
