#include <gtest/gtest.h>

#include <string>

#include "charts/chart_cache.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "runtime/sha256.hpp"
#include "support/record_reading.hpp"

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
  EXPECT_EQ(
      charts::chart_document_hash(doc).value(),
      runtime::sha256_hex(R"({"A":100.0,"a":{"B":null,"z":[{"x":1.5,"y":2}]},"b":1,"é":"/"})"));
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

}  // namespace
