/*
 * Checks the preferences document by itself: its JSON form in both directions, its limits, and the
 * two repairs that complete the wishlist order and pull back times from the future. The format
 * tests compare text with two constants, one holding the default document and one a document
 * filled with other values, so a new or moved field has to be changed in both. Reading checks only
 * types and number ranges; versions, counts and the wishlist order are judged by separate
 * functions, which the later tests call on documents built in memory. The tests share no
 * changeable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/record.hpp"
#include "preferences/preferences_document.hpp"
#include "support/record_reading.hpp"

namespace {

using preferences::PreferencesDocument;
using test_support::read_error;
using test_support::read_or_fail;

// The adjacent literals join into one text without spaces. The comparison is exact, so this fixes
// the order of the keys as well as the default values.
constexpr std::string_view DEFAULT_COMPACT =
    R"({"version":1,"games":{},"collections":[],"activity":{},)"
    R"("settings":{"homeShelves":["recent","pinned","featured"],"offline":true,"view":"grid",)"
    R"("sort":"title","density":"comfortable","pauseDownloadsWhilePlaying":true,)"
    R"("checkUpdatesOnStart":false,"downloadLimitKib":0,"downloadSchedule":false,)"
    R"("downloadStart":0,"downloadEnd":360},"wishlistOrder":[],)"
    R"("discovery":{"includeDevelopment":true,"managedOnly":false,"platform":"",)"
    R"("excludedGenres":[],"queue":[],"cursor":0,"visited":[],"batch":0,"startedAt":0}})";

// Every record of the document with values away from their defaults, in the
// writer's own pretty form.
constexpr std::string_view FULL_FIXTURE = R"({
  "version": 1,
  "games": {
    "B-upper-is-not-a-game-id-but-reads": {
      "achievements": {},
      "favorite": false,
      "wishlist": false,
      "wishlistAddedAt": 0,
      "hidden": false,
      "ignored": false,
      "followed": false,
      "collections": [],
      "notes": "",
      "backlog": "",
      "cover": null,
      "pinned": false,
      "tags": [],
      "seenRelease": ""
    },
    "alpha": {
      "achievements": {
        "first-steps": 1700000000000,
        "z-last": 18446744073709551615
      },
      "favorite": true,
      "wishlist": true,
      "wishlistAddedAt": 1700000000001,
      "hidden": true,
      "ignored": true,
      "followed": true,
      "collections": [
        "collection-1700000000000"
      ],
      "notes": "Line one\nTab\there \"quoted\" \\ / é \u0001",
      "backlog": "on-hold",
      "cover": "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789.png",
      "pinned": true,
      "tags": [
        "Co-op",
        "日本語"
      ],
      "seenRelease": "12345:678:abcdef"
    }
  },
  "collections": [
    {
      "id": "collection-1700000000000",
      "name": "Weekend",
      "color": "mint",
      "rules": null
    },
    {
      "id": "collection-1700000000001",
      "name": "Smart",
      "color": "violet",
      "rules": {
        "installed": true,
        "favorite": true,
        "unplayed": true,
        "platform": "PlayStation 2",
        "kind": "recompilation",
        "backlog": "playing",
        "tag": "co-op"
      }
    }
  ],
  "activity": {
    "alpha": {
      "totalSeconds": 315360000,
      "launches": 18446744073709551615,
      "lastPlayed": 1700000000000,
      "lastSessionSeconds": 42,
      "sessions": [
        {
          "startedAt": 1700000000000,
          "endedAt": 1700000042000,
          "seconds": 42,
          "exitCode": -1
        },
        {
          "startedAt": 1600000000000,
          "endedAt": 1600000001000,
          "seconds": 1,
          "exitCode": null
        }
      ]
    }
  },
  "settings": {
    "homeShelves": [
      "play-next",
      "collection-1700000000000"
    ],
    "offline": false,
    "view": "list",
    "sort": "playtime",
    "density": "compact",
    "pauseDownloadsWhilePlaying": false,
    "checkUpdatesOnStart": true,
    "downloadLimitKib": 1048576,
    "downloadSchedule": true,
    "downloadStart": 1320,
    "downloadEnd": 65535
  },
  "wishlistOrder": [
    "alpha",
    "beta"
  ],
  "discovery": {
    "includeDevelopment": false,
    "managedOnly": true,
    "platform": "Nintendo 64",
    "excludedGenres": [
      "Racing"
    ],
    "queue": [
      "alpha",
      "beta"
    ],
    "cursor": 2,
    "visited": [
      "alpha"
    ],
    "batch": 4294967295,
    "startedAt": 1700000000000
  }
})";

// Always writes the form without spaces or line breaks, so tests can compare whole texts or search
// for a quoted key without caring about layout.
std::string compact(const PreferencesDocument& doc) {
  return json::write_text(doc, json::Form::compact).value();
}

TEST(PreferencesDocumentFormat, DefaultDocumentWritesEveryKeyInOrder) {
  EXPECT_EQ(compact(preferences::default_preferences_document()), DEFAULT_COMPACT);
  // A plainly constructed document equals the one from the function, so the tests below may start
  // from either.
  EXPECT_EQ(preferences::default_preferences_document(), PreferencesDocument{});
}

// Records can also be read from an array that gives the fields by position. An empty array leaves
// out every field just as an empty object does, so both yield the defaults.
TEST(PreferencesDocumentFormat, EmptyObjectAndEmptyArrayReadAsTheDefault) {
  for (std::string_view text : {"{}", "[]", " { } "}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_or_fail<PreferencesDocument>(text), preferences::default_preferences_document());
  }
}

// Exact bytes cover what a comparison of values would miss, such as key order, indentation and
// escapes. The fixture also holds 18446744073709551615, the largest 64-bit value, which would come
// back changed if numbers passed through a double, and a game id with a capital letter, which
// reads because ids aren't checked at this stage.
TEST(PreferencesDocumentFormat, FullFixtureRoundTripsByteForByte) {
  EXPECT_EQ(test_support::pretty_round_trip<PreferencesDocument>(FULL_FIXTURE), FULL_FIXTURE);
}

TEST(PreferencesDocumentFormat, CompactAndPrettyFormsHoldTheSameContent) {
  const auto doc = read_or_fail<PreferencesDocument>(FULL_FIXTURE);
  // This side goes through the generic JSON tree and never touches the preferences types. If both
  // texts agree, the typed records have lost, added and reordered nothing.
  const auto from_pretty = json::parse(FULL_FIXTURE).value();
  EXPECT_EQ(compact(doc), json::write(from_pretty, json::Form::compact).value());
}

TEST(PreferencesDocumentFormat, ReadsTheFixtureValues) {
  const auto doc = read_or_fail<PreferencesDocument>(FULL_FIXTURE);
  const auto& alpha = doc.games.at("alpha");
  EXPECT_EQ(alpha.achievements.at("z-last"), 18446744073709551615ull);
  EXPECT_EQ(alpha.notes, "Line one\nTab\there \"quoted\" \\ / \xc3\xa9 \x01");
  // An exit code of -1 and a missing exit code are different things, so the field is optional and
  // has no special number for "unknown".
  EXPECT_EQ(doc.activity.at("alpha").sessions[0].exit_code, -1);
  EXPECT_FALSE(doc.activity.at("alpha").sessions[1].exit_code.has_value());
  EXPECT_FALSE(doc.collections[0].rules.has_value());
  ASSERT_TRUE(doc.collections[1].rules.has_value());
  EXPECT_EQ(doc.collections[1].rules->tag, "co-op");
  // 65535 and, below, 4294967295 are the largest values that 16 and 32 bits can hold. The reader
  // accepts them as they are.
  EXPECT_EQ(doc.settings.download_end, 65535);
  EXPECT_EQ(doc.discovery.batch, 4294967295u);
}

TEST(PreferencesDocumentFormat, PartialRecordsTakeTheirOwnDefaults) {
  // Game "b" uses the array form: the first element is achievements, the second favorite, and the
  // fields after them take their defaults.
  const auto doc = read_or_fail<PreferencesDocument>(
      R"({"games":{"a":{},"b":[{},true]},"settings":{"view":"list"},"discovery":{}})");
  EXPECT_EQ(doc.version, 1u);
  EXPECT_EQ(doc.games.at("a"), preferences::GamePreferences{});
  EXPECT_TRUE(doc.games.at("b").favorite);
  EXPECT_FALSE(doc.games.at("b").wishlist);
  auto expected_settings = preferences::default_settings();
  expected_settings.view = "list";
  EXPECT_EQ(doc.settings, expected_settings);  // offline stays on: defaults, not earlier values
  EXPECT_TRUE(doc.discovery.include_development);
  // The array form fills `version` with 1 as well.
  EXPECT_EQ(read_or_fail<PreferencesDocument>(R"([])").version, 1u);
  // The reader accepts a version it doesn't support, because it only checks that the number fits.
  // validate_document_sizes is what refuses a 2.
  EXPECT_EQ(read_or_fail<PreferencesDocument>(R"([2])").version, 2u);
}

TEST(PreferencesDocumentFormat, UnknownKeysAreSkippedAndDroppedOnWrite) {
  const auto doc = read_or_fail<PreferencesDocument>(
      R"({"extra":[1,{"x":null}],"games":{"a":{"mystery":true,"favorite":true}}})");
  // The writer works from the typed record, which has no place for unknown keys. Loading and
  // saving a document therefore removes them for good.
  const auto text = compact(doc);
  EXPECT_EQ(text.find("extra"), std::string::npos);
  EXPECT_EQ(text.find("mystery"), std::string::npos);
  EXPECT_TRUE(doc.games.at("a").favorite);
}

TEST(PreferencesDocumentFormat, MapsKeepTheLaterOfARepeatedKeyAndWriteInByteOrder) {
  // The key "a" appears twice and the later entry wins. That holds for map keys only: a repeated
  // field of a record is refused, as the table further down shows.
  const auto doc = read_or_fail<PreferencesDocument>(
      R"({"games":{"b":{},"a":{"favorite":false},"B":{},"a":{"favorite":true}}})");
  EXPECT_TRUE(doc.games.at("a").favorite);
  const auto text = compact(doc);
  // Capital B is byte 0x42 and small a is 0x61, so "B" comes first. The quotes belong to the
  // search text, so letters inside longer words don't match.
  EXPECT_LT(text.find("\"B\""), text.find("\"a\""));
  EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
}

struct Refusal {
  const char* text;
  const char* error;
};

TEST(PreferencesDocumentFormat, RefusesWhatTheReaderMustRefuse) {
  // Null is refused for maps, lists, records, booleans, numbers and strings alike. A number with a
  // fraction or an exponent counts as floating point even when it is whole, so 1e3 is reported as
  // 1000.0. 4294967296 is 2^32, one too many for 32 bits. The two long arrays have one element too
  // many: a game has 14 fields and the document has 7.
  const Refusal cases[] = {
      {R"({"games":null})", "invalid type: null, expected a map"},
      {R"({"settings":null})", "invalid type: null, expected struct Settings"},
      {R"({"discovery":null})", "invalid type: null, expected struct Discovery"},
      {R"({"collections":null})", "invalid type: null, expected a sequence"},
      {R"({"activity":{"a":null}})", "invalid type: null, expected struct Activity"},
      {R"({"games":{"a":{"favorite":null}}})", "invalid type: null, expected a boolean"},
      {R"({"games":{"a":"x"}})", R"(invalid type: string "x", expected struct GamePreferences)"},
      {R"({"games":{"a":{"favorite":true,"favorite":false}}})", "duplicate field `favorite`"},
      {R"({"version":1,"version":1})", "duplicate field `version`"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"version":1e3})", "invalid type: floating point `1000.0`, expected u32"},
      {R"({"games":{"a":{"wishlistAddedAt":-5}}})", "invalid value: integer `-5`, expected u64"},
      {R"({"games":{"a":{"achievements":[]}}})", "invalid type: sequence, expected a map"},
      {R"({"games":{"a":{"achievements":{"x":null}}}})", "invalid type: null, expected u64"},
      {R"({"games":{"a":{"tags":[1]}}})", "invalid type: integer `1`, expected a string"},
      {R"({"games":{"a":{"cover":5}}})", "invalid type: integer `5`, expected a string"},
      {R"({"games":{"a":[{},false,false,0,false,false,false,[],"","",null,false,[],"",1]}})",
       "invalid length 15, expected fewer elements in array"},
      {R"([1,{},[],{},{},[],{},0])", "invalid length 8, expected fewer elements in array"},
      {R"({"wishlistOrder":[null]})", "invalid type: null, expected a string"},
      {"5", "invalid type: integer `5`, expected struct PreferencesDocument"},
  };
  for (const auto& c : cases) {
    // Adds the JSON text to any failure in this round, since the expected error alone appears in
    // similar form in several rows.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<PreferencesDocument>(c.text), c.error);
  }
}

TEST(PreferencesDocumentFormat, NullCoverReadsAsNoCover) {
  // The cover is optional, so null means that there is none, while null for a plain field such as
  // favorite is an error.
  const auto doc = read_or_fail<PreferencesDocument>(R"({"games":{"a":{"cover":null}}})");
  EXPECT_FALSE(doc.games.at("a").cover.has_value());
}

TEST(PreferencesDocumentFormat, FileErrorsCarryTheirPosition) {
  auto r = json::read_text<PreferencesDocument>("{\n  \"games\": null\n}");
  ASSERT_FALSE(r);
  // The column points at the last character of the refused value: two spaces, seven characters of
  // key, a colon and a space make 11, and null fills columns 12 to 15.
  EXPECT_EQ(r.error(), "invalid type: null, expected a map at line 2 column 15");
}

TEST(PreferencesDocumentSizes, VersionAndCountsAtTheirLimits) {
  const auto check = [](const PreferencesDocument& d) {
    auto r = preferences::validate_document_sizes(d);
    return r ? std::string("ok") : r.error();
  };
  const std::string bad = "Unsupported preferences version or size.";
  PreferencesDocument doc;
  EXPECT_EQ(check(doc), "ok");
  // The versions on either side of 1 are both refused, so older and newer documents are treated
  // alike.
  for (std::uint32_t v : {0u, 2u}) {
    doc.version = v;
    EXPECT_EQ(check(doc), bad);
  }
  doc.version = 1;
  // 1000 entries are accepted and the next one is refused. The map is cleared before activity is
  // filled, so that only one count at a time can be over its limit.
  for (int i = 0; i < 1000; ++i) doc.games["g" + std::to_string(i)] = {};
  EXPECT_EQ(check(doc), "ok");
  doc.games["one-more"] = {};
  EXPECT_EQ(check(doc), bad);
  doc.games.clear();
  for (int i = 0; i < 1000; ++i) doc.activity["g" + std::to_string(i)] = {};
  EXPECT_EQ(check(doc), "ok");
  doc.activity["one-more"] = {};
  EXPECT_EQ(check(doc), bad);
  doc.activity.clear();
  // resize() adds collections with default contents. They pass, which shows that this function
  // only counts and leaves the entries themselves unchecked.
  doc.collections.resize(40);
  EXPECT_EQ(check(doc), "ok");
  doc.collections.resize(41);
  EXPECT_EQ(check(doc), bad);
}

TEST(PreferencesDocumentWishlist, OrderRules) {
  const auto check = [](std::vector<std::string> order) {
    PreferencesDocument doc;
    doc.wishlist_order = std::move(order);
    auto r = preferences::validate_wishlist_order(doc);
    return r ? std::string("ok") : r.error();
  };
  // The document has no game records here, so an id in the order needs only the right form, not a
  // matching game.
  EXPECT_EQ(check({"a", "b-2"}), "ok");
  EXPECT_EQ(check({"a", "a"}), "Invalid wishlist order.");
  EXPECT_EQ(check({"Upper"}), "Invalid wishlist order.");
  EXPECT_EQ(check({""}), "Invalid wishlist order.");
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("g" + std::to_string(i));
  EXPECT_EQ(check(many), "ok");
  // The added id is well formed and not a repeat, so the 1001st entry can only fail for its
  // number.
  many.push_back("g-extra");
  EXPECT_EQ(check(many), "Invalid wishlist order.");
}

TEST(PreferencesDocumentWishlist, MissingWishlistedGamesAreAppendedInIdOrder) {
  PreferencesDocument doc;
  doc.wishlist_order = {"m", "z"};
  doc.games["z"].wishlist = true;
  doc.games["c"].wishlist = true;
  doc.games["a"].wishlist = true;
  doc.games["b"].wishlist = false;
  preferences::complete_wishlist_order(doc);
  // "m" stays although it has no record, since this step only adds. "z" is already listed and
  // isn't repeated, "b" is not wishlisted, and the missing "a" and "c" follow in id order, not in
  // the order they were created above.
  EXPECT_EQ(doc.wishlist_order, (std::vector<std::string>{"m", "z", "a", "c"}));
}

TEST(PreferencesDocumentClock, StoredTimesFarAheadAreBroughtBackToNow) {
  constexpr std::uint64_t now = 1'700'000'000'000, day = 86'400'000;
  PreferencesDocument doc;
  // One millisecond past the allowed day is enough to be pulled back, and the value becomes now,
  // not now plus a day.
  doc.games["a"].wishlist_added_at = now + day + 1;
  doc.games["a"].achievements["x"] = now + day;  // exactly a day ahead stays
  doc.activity["a"].last_played = now + 2 * day;
  // Both ends of the first session lie beyond the limit. The second ends exactly on it and has to
  // stay untouched.
  doc.activity["a"].sessions = {{now + 3 * day, now + 3 * day + 5, 5, 0},
                                {now + day - 10, now + day, 10, std::nullopt}};
  doc.discovery.started_at = now + day + 1;
  preferences::clamp_stored_times(doc, now);
  EXPECT_EQ(doc.games["a"].wishlist_added_at, now);
  EXPECT_EQ(doc.games["a"].achievements["x"], now + day);
  EXPECT_EQ(doc.activity["a"].last_played, now);
  // Start and end are limited separately, and since both were too far ahead they meet at now. The
  // end therefore still doesn't come before the start.
  EXPECT_EQ(doc.activity["a"].sessions[0].ended_at, now);
  EXPECT_EQ(doc.activity["a"].sessions[0].started_at, now);
  EXPECT_EQ(doc.activity["a"].sessions[1].started_at, now + day - 10);
  EXPECT_EQ(doc.activity["a"].sessions[1].ended_at, now + day);
  EXPECT_EQ(doc.discovery.started_at, now);
  // The repaired record passes validation against the same clock, so clamping first keeps a wrong
  // clock in the past from making the stored activity unreadable now.
  EXPECT_TRUE(preferences::validate_activity("a", doc.activity["a"], now));
}

}  // namespace
