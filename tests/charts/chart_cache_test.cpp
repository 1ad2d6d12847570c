#include <gtest/gtest.h>

#include <string>

#include "charts/chart_cache.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "support/record_reading.hpp"
#include "text/sha256.hpp"

namespace {

using charts::Cache;
using charts::Saved;
using test_support::read_error;
using test_support::read_or_fail;

json::Value parse(std::string_view text) {
  return json::parse(text).value();
}

TEST(ChartHash, CanonicalTextSortsKeysAtEveryDepth) {
  const auto doc = parse(R"({"b":1,"a":{"z":[{"y":2,"x":1.5}],"B":null},"é":"/","A":1e2})");
  EXPECT_EQ(charts::canonical_chart_text(doc).value(),
            R"({"A":100.0,"a":{"B":null,"z":[{"x":1.5,"y":2}]},"b":1,"é":"/"})");
  EXPECT_EQ(charts::chart_document_hash(doc).value(),
            text::sha256_hex(R"({"A":100.0,"a":{"B":null,"z":[{"x":1.5,"y":2}]},"b":1,"é":"/"})"));
}

TEST(ChartHash, MemberOrderDoesNotChangeTheHash) {
  EXPECT_EQ(charts::chart_document_hash(parse(R"({"b":1,"a":2})")).value(),
            charts::chart_document_hash(parse(R"({"a":2,"b":1})")).value());
  EXPECT_NE(charts::chart_document_hash(parse(R"({"a":2})")).value(),
            charts::chart_document_hash(parse(R"({"a":2.0})")).value());
}

TEST(ChartHash, KnownDigest) {
  // SHA-256 of the two bytes "{}".
  EXPECT_EQ(charts::chart_document_hash(parse("{}")).value(),
            "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

TEST(ChartHash, InvalidTextCannotBeHashed) {
  json::Value doc = json::Value::object();
  doc["name"] = std::string("\xff");
  EXPECT_EQ(charts::chart_document_hash(doc).error(), "Chart data is unavailable.");
}

TEST(ChartEntries, MadeEntriesMatchAndUpperCaseDoesNot) {
  auto saved = charts::make_saved(parse(R"({"snapshot":{"period":"week","kind":"top"},"a":1})"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(charts::hash_matches(*saved));
  EXPECT_EQ(json::write_text(saved->document, json::Form::compact).value(),
            R"({"a":1,"snapshot":{"kind":"top","period":"week"}})");
  Saved upper = *saved;
  for (auto& c : upper.hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(charts::hash_matches(upper));
  Saved changed = *saved;
  changed.document["a"] = 2;
  EXPECT_FALSE(charts::hash_matches(changed));
}

TEST(ChartEntries, IdentityNeedsStringKindAndPeriod) {
  const struct {
    const char* document;
    bool ok;
  } cases[] = {
      {R"({"snapshot":{"kind":"top","period":"week"}})", true},
      {R"({"snapshot":{"kind":"top","period":7}})", false},
      {R"({"snapshot":{"kind":"top"}})", false},
      {R"({"snapshot":null})", false},
      {R"({})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(charts::has_chart_identity(Saved{"", parse(c.document)}), c.ok);
  }
}

constexpr std::string_view FIXTURE = R"({
  "documents": [
    {
      "hash": "0000000000000000000000000000000000000000000000000000000000000000",
      "document": {
        "available": true,
        "snapshot": {
          "day": "2026-12-14",
          "id": 7,
          "kind": "top",
          "period": "week"
        },
        "values": [
          1.5,
          -2,
          null,
          "x"
        ]
      }
    },
    {
      "hash": "",
      "document": null
    }
  ]
})";

TEST(ChartCacheFormat, FixtureRoundTripsByteForByte) {
  EXPECT_EQ(test_support::pretty_round_trip<Cache>(FIXTURE), FIXTURE);
  EXPECT_EQ(read_or_fail<Cache>(R"({"documents":[]})"), Cache{});
  EXPECT_EQ(read_or_fail<Cache>(R"([[]])"), Cache{});
}

TEST(ChartCacheFormat, Refusals) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "missing field `documents`"},
      {"[]", "invalid length 0, expected struct Cache with 1 element"},
      {R"([[],1])", "invalid length 2, expected fewer elements in array"},
      {R"({"documents":null})", "invalid type: null, expected a sequence"},
      {R"({"documents":[],"documents":[]})", "duplicate field `documents`"},
      {R"({"documents":[{"hash":"h"}]})", "missing field `document`"},
      {R"({"documents":[{"document":{}}]})", "missing field `hash`"},
      {R"({"documents":[[]]})", "invalid length 0, expected struct Saved with 2 elements"},
      {R"({"documents":[["h"]]})", "invalid length 1, expected struct Saved with 2 elements"},
      {R"({"documents":[{"hash":null,"document":{}}]})", "invalid type: null, expected a string"},
      {R"({"documents":[5]})", "invalid type: integer `5`, expected struct Saved"},
      {R"("x")", R"(invalid type: string "x", expected struct Cache)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Cache>(c.text), c.error);
  }
}

TEST(ChartCacheFormat, ThirteenEntriesReadAllForTheLoaderToCut) {
  std::string text = R"({"documents":[)";
  for (int i = 0; i < 13; ++i) text += std::string(i ? "," : "") + R"({"hash":"","document":{}})";
  text += "]}";
  EXPECT_EQ(read_or_fail<Cache>(text).documents.size(), 13u);
  EXPECT_EQ(charts::MAX_CACHED_CHARTS, 12u);
}

// A valid entry for a chart with this snapshot id and a body of `pad` bytes.
Saved chart(int id, std::size_t pad = 0) {
  json::Value doc = json::Value::object();
  doc["available"] = true;
  doc["body"] = std::string(pad, 'x');
  doc["snapshot"] = {{"id", id}, {"kind", "top"}, {"period", "week"}};
  return charts::make_saved(doc).value();
}

std::vector<int> ids_of(const Cache& cache) {
  std::vector<int> out;
  for (const auto& s : cache.documents) out.push_back(charts::snapshot_id(s.document).get<int>());
  return out;
}

TEST(ChartCacheRules, OnlyTheFirstTwelveValidEntriesStay) {
  const auto accept_all = [](const json::Value&) { return true; };
  Cache twelve, thirteen;
  for (int i = 0; i < 12; ++i) twelve.documents.push_back(chart(i));
  for (int i = 0; i < 13; ++i) thirteen.documents.push_back(chart(i));
  charts::keep_valid_entries(twelve, accept_all);
  charts::keep_valid_entries(thirteen, accept_all);
  EXPECT_EQ(twelve.documents.size(), 12u);
  EXPECT_EQ(ids_of(thirteen), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  // Invalid entries do not count towards the twelve.
  Cache mixed;
  Saved upper = chart(100);
  for (auto& c : upper.hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Saved changed = chart(101);
  changed.document["body"] = "edited after saving";
  Saved no_kind = chart(102);
  no_kind.document["snapshot"].erase("kind");
  no_kind = charts::make_saved(no_kind.document).value();
  mixed.documents = {upper, changed, no_kind, chart(103)};
  for (int i = 0; i < 12; ++i) mixed.documents.push_back(chart(i));
  charts::keep_valid_entries(mixed, [](const json::Value& d) {
    return charts::snapshot_id(d) != json::Value(5);  // the reply check refuses chart 5
  });
  EXPECT_EQ(ids_of(mixed), (std::vector<int>{103, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
}

TEST(ChartCacheRules, ANewEntryGoesFirstAndReplacesItsSnapshot) {
  Cache cache;
  for (int i = 0; i < 12; ++i) cache.documents.push_back(chart(i));
  charts::insert_saved(cache, chart(5));
  EXPECT_EQ(ids_of(cache), (std::vector<int>{5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
  charts::insert_saved(cache, chart(42));
  EXPECT_EQ(ids_of(cache), (std::vector<int>{42, 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
  // Documents without a snapshot id count as the same chart.
  Cache anonymous;
  charts::insert_saved(anonymous, charts::make_saved(parse(R"({"a":1})")).value());
  charts::insert_saved(anonymous, charts::make_saved(parse(R"({"a":2})")).value());
  ASSERT_EQ(anonymous.documents.size(), 1u);
  EXPECT_EQ(anonymous.documents[0].document["a"], 2);
}

TEST(ChartCacheRules, TheFileTextFitsFourMillionBytes) {
  Cache cache;
  cache.documents = {chart(3, 2'500'000), chart(2, 1'000'000), chart(1, 1'000'000)};
  auto text = charts::cache_file_text(cache);
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), charts::MAX_CHART_CACHE_FILE_BYTES);
  EXPECT_EQ(ids_of(cache), (std::vector<int>{3, 2}));  // the oldest went
  EXPECT_EQ(*text, json::write_text(cache, json::Form::pretty).value());

  Cache unsorted =
      read_or_fail<Cache>(R"({"documents":[{"hash":"h","document":{"b":[{"d":1,"c":2}],"a":0}}]})");
  EXPECT_EQ(charts::cache_file_text(unsorted).value(),
            json::write_text(
                read_or_fail<Cache>(
                    R"({"documents":[{"hash":"h","document":{"a":0,"b":[{"c":2,"d":1}]}}]})"),
                json::Form::pretty)
                .value());

  Cache alone;
  alone.documents = {chart(1, 4'000'000)};
  EXPECT_EQ(charts::cache_file_text(alone).error(), "This chart is too large to save offline.");
  EXPECT_EQ(alone.documents.size(), 1u);

  Cache bad;
  bad.documents = {Saved{"h", json::Value(std::string("\xff"))}};
  EXPECT_EQ(charts::cache_file_text(bad).error(), "Chart encoding failed.");
}

TEST(ChartCacheRules, ARepeatedKeyInAFileKeepsTheLaterMemberForTheHash) {
  const auto cache =
      read_or_fail<Cache>(R"({"documents":[{"hash":"","document":{"a":1,"b":2,"a":3}}]})");
  EXPECT_EQ(charts::canonical_chart_text(cache.documents[0].document).value(), R"({"a":3,"b":2})");
}

}  // namespace
