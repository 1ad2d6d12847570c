// libFuzzer entry point for the web service's replies to the community
// areas and the collectibles account: the first byte picks the area and the
// status, the rest is the body. A reply taken is a value with its members
// sorted at every depth that writes out again; a refusal in the areas that
// report errors as JSON is that JSON, with the status. (Elsewhere it is the
// reply's own `error` text, which may be empty.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hub/collectibles_request.hpp"
#include "hub/community_request.hpp"
#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "scratch_folder.hpp"

namespace {

constexpr std::string_view AREAS[] = {"hub",      "forums",   "friends",      "messages",
                                      "creators", "curators", "collectibles", "hub"};
constexpr long STATUSES[] = {200, 201, 204, 400, 401, 404, 429, 500};

void check_value(const json::Value& value) {
  if (!json::has_sorted_keys(value) || !json::write(value, json::Form::compact))
    fuzz::broken_promise();
}

void check_json_error(const std::string& text, long status) {
  const auto error = json::parse(text);
  if (!error || !error->is_object()) fuzz::broken_promise();
  const auto found = error->find("status");
  if (found == error->end() || *found != json::Value(status)) fuzz::broken_promise();
  for (const char* key : {"code", "message"}) {
    const auto member = error->find(key);
    if (member == error->end() || !member->is_string()) fuzz::broken_promise();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view area = AREAS[data[0] & 7];
  const long status = STATUSES[data[0] >> 5];
  const hub::WebReply reply_in{status,
                               std::string(reinterpret_cast<const char*>(data + 1), size - 1)};
  const bool success = status >= 200 && status <= 299;
  if (area == "collectibles") {
    const auto reply = hub::read_collectibles_reply(reply_in);
    if (reply) {
      if (!success) fuzz::broken_promise();
      check_value(*reply);
    }
    return 0;
  }
  const auto reply = hub::read_community_reply(area, reply_in);
  if (reply) {
    if (!success) fuzz::broken_promise();
    check_value(*reply);
    return 0;
  }
  const bool json_errors = area != "hub" && area != "forums";
  if (json_errors && reply.error() != hub::COMMUNITY_UNEXPECTED)
    check_json_error(reply.error(), status);
  return 0;
}
