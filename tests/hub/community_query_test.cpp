/*
 * Checks the two steps that turn an area, an action and JSON data into a web request, without
 * sending one. The first builds the query text from the keys the area allows and fails when a
 * value is too long. The second picks the method and the body limit, and has no value for an
 * unknown action. Both are tested with tables of inputs and exact results.
 */
#include "hub/community_query.hpp"

#include <gtest/gtest.h>

#include "hub/community_areas.hpp"
#include "json/reader.hpp"

namespace {

// The result is dereferenced unchecked, so the text must be valid JSON.
json::Value data(const std::string& text) { return *json::parse(text); }

TEST(CommunityQuery, TakesTheAreasKeysInListOrderAndDropsTheRest) {
  struct Case {
    const char* area;
    const char* data;
    const char* query;
  };
  // The expected text shows the order of an area's list: for "friends", view comes before q and
  // key although the data starts with key. Values are encoded as in a form, so a space becomes "+"
  // and "&" becomes "%26", which keeps it from starting a new parameter.
  const Case cases[] = {
      // Data order never matters; unlisted keys and unusable values are dropped.
      {"friends", R"({"key":"k","zz":"no","q":"a b","view":"all"})", "view=all&q=a+b&key=k"},
      {"hub", R"({"after":"c","handle":"ann","id":"dropped"})", "handle=ann&after=c"},
      {"forums", R"({"post":"p","id":"7","project":"x&y"})", "id=7&project=x%26y&post=p"},
      {"curators", R"({"language":"de","reviewId":"r","handle":"not-listed"})",
       "language=de&reviewId=r"},
      {"creators", R"({"state":"s","recipientId":"u","spaceId":"1"})", "spaceId=1&recipientId=u&state=s"},
      // An unknown area uses the forums list.
      {"elsewhere", R"({"tail":"t","view":"dropped"})", "tail=t"},
      // An empty text is sent; null, booleans, arrays and objects are not.
      {"hub", R"({"q":"","handle":null,"after":true})", "q="},
      {"friends", R"({"view":["a"],"q":{"x":1}})", ""},
      // Numbers: only "messages" sends them, and only under before/after.
      {"messages", R"({"before":1700000000000,"after":-2,"id":5})", "before=1700000000000&after=-2"},
      {"forums", R"({"before":12,"after":"x"})", "after=x"},
      {"hub", R"({})", ""},
  };
  for (const auto& c : cases) {
    const auto query = hub::community_query(c.area, data(c.data));
    ASSERT_TRUE(query) << c.area << " " << c.data;
    EXPECT_EQ(*query, c.query) << c.area << " " << c.data;
  }
}

TEST(CommunityQuery, CapsCountBytesOfTheValue) {
  const std::string two_byte = "\xc3\xa9";  // é
  struct Case {
    const char* area;
    const char* key;
    std::string value;
    bool accepted;
  };
  // 80 characters of 2 bytes make 160 bytes, the cap for a handle. A count of characters would
  // still have room for 80 more.
  std::string eighty_two_byte;
  for (int i = 0; i < 80; ++i) eighty_two_byte += two_byte;
  // Cutting at 158, an even number, keeps 79 whole characters. The added letter leaves one byte
  // free below the cap of 160, too little for another two-byte character.
  const std::string odd = eighty_two_byte.substr(0, 158) + "x";  // 159 bytes
  // The rows come in pairs, one at the cap and one beyond it: 320 bytes for q, 256 for after, and
  // 160 for before, handle and key. A value that is too long is refused, not shortened.
  const Case cases[] = {
      {"forums", "q", std::string(320, 'q'), true},
      {"forums", "q", std::string(321, 'q'), false},
      {"friends", "after", std::string(256, 'a'), true},
      {"friends", "after", std::string(257, 'a'), false},
      {"messages", "before", std::string(160, 'b'), true},
      {"messages", "before", std::string(161, 'b'), false},
      {"hub", "handle", eighty_two_byte, true},            // 80 characters, 160 bytes
      {"hub", "handle", eighty_two_byte + "x", false},      // 81 characters, 161 bytes
      {"curators", "key", odd, true},
      {"curators", "key", odd + two_byte, false},  // a character that would cross the cap
  };
  for (const auto& c : cases) {
    json::Value d = json::Value::object();
    d[c.key] = c.value;
    const auto query = hub::community_query(c.area, d);
    EXPECT_EQ(query.has_value(), c.accepted) << c.area << " " << c.key << " " << c.value.size();
    if (!c.accepted) {
      EXPECT_EQ(query.error(), "That search is too long.");
    }
  }
}

TEST(CommunityAreas, ChoosesTheMethodAndLimitBeforeAnythingIsSent) {
  struct Case {
    const char* area;
    const char* action;
    const char* data;
    const char* method;  // nullptr: unknown action
    std::size_t limit;
  };
  // For "avatar" the presence of image or remove decides, not the value, so null and false still
  // give POST. A similar key or an array holding the word "image" does not count. A revision turns
  // "profile" from GET into PUT. Names must match exactly, including case and spaces, and belong
  // to one area's list: "ack" is known to "messages" but not to "forums".
  const Case cases[] = {
      {"hub", "avatar", R"({"image":null})", "POST", 1'600'000},
      {"hub", "avatar", R"({"remove":false})", "POST", 1'600'000},
      {"hub", "avatar", R"({"images":"x"})", "GET", 1'600'000},
      {"hub", "avatar", R"(["image"])", "GET", 1'600'000},
      {"hub", "profile", R"({"revision":3})", "PUT", 1'600'000},
      {"hub", "profile", R"({})", "GET", 1'600'000},
      {"hub", "Profile", R"({})", nullptr, 0},
      {"hub", " snapshot", R"({})", nullptr, 0},
      {"forums", "delete-thread", R"({})", "POST", 65'000},
      {"forums", "ack", R"({})", nullptr, 0},
      {"friends", "request", R"({})", "GET", 16'000},
      {"messages", "ack", R"({})", "POST", 20'000},
      {"creators", "media-upload", R"({})", "POST", 1'600'000},
      {"creators", "media-remove", R"({})", "POST", 64'000},
      {"creators", "team-pending", R"({})", "GET", 64'000},
      {"curators", "media-upload", R"({})", nullptr, 0},
      {"curators", "recommendations", R"({})", "GET", 64'000},
      {"curators", "moderate-recommendation", R"({})", "POST", 64'000},
  };
  for (const auto& c : cases) {
    const auto route = hub::route_area_action(c.area, c.action, data(c.data));
    // An unknown action has no route, so the zero limit in those rows is not compared.
    if (!c.method) {
      EXPECT_FALSE(route) << c.area << " " << c.action;
      continue;
    }
    ASSERT_TRUE(route) << c.area << " " << c.action;
    EXPECT_EQ(route->method, c.method) << c.area << " " << c.action << " " << c.data;
    // The limit is set for GET routes as well, and it can depend on the action: in "creators",
    // "media-upload" gets 1,600,000 and "media-remove" 64,000.
    EXPECT_EQ(route->body_limit, c.limit) << c.area << " " << c.action;
  }
}

}  // namespace
