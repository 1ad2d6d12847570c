/*
 * Checks collections from their JSON form to the rules for ids, names, smart rules and whole
 * lists. Two checks complement each other: check_new_manual_collection judges one new name and
 * colour with a specific message for each mistake, while validate_collections judges a complete
 * list, mostly with one general message. Messages are compared word for word, so the order of the
 * checks is fixed by the tables too: a case that breaks two rules shows which one is looked at
 * first.
 */
#include <gtest/gtest.h>

// The tables name only the members a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>

#include "json/record.hpp"
#include "preferences/collection.hpp"
#include "support/record_reading.hpp"
#include "text/unicode_text.hpp"

namespace {

using preferences::Collection;
using preferences::CollectionRules;
using test_support::read_error;
using test_support::read_or_fail;

std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}

// Counts units, not bytes: 48 times "日" is 144 bytes but 48 characters, which is what the length
// limits go by.
std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// No rules is what makes a collection manual. The default colour is a valid one, so a case that
// names none cannot fail on it.
Collection manual(std::string id, std::string name, std::string colour = "mint") {
  return {std::move(id), std::move(name), std::move(colour), std::nullopt};
}

TEST(CollectionFormat, ManualCollectionWritesRulesAsNull) {
  const auto c = read_or_fail<Collection>(R"({"id":"c","name":"N","color":"blue"})");
  EXPECT_FALSE(c.rules.has_value());
  EXPECT_EQ(json::write_text(c, json::Form::compact).value(),
            R"({"id":"c","name":"N","color":"blue","rules":null})");
  // In array form the three required members must be there; only rules may be left out at the end,
  // with the same result as null.
  EXPECT_EQ(read_or_fail<Collection>(R"(["c","N","blue"])"), c);
  EXPECT_EQ(read_or_fail<Collection>(R"(["c","N","blue",null])"), c);
}

TEST(CollectionFormat, SmartRulesAreWrittenWhole) {
  // The unknown member "mystery" is ignored and does not come back. The rules that were not given
  // are written with their defaults.
  const auto c = read_or_fail<Collection>(
      R"({"id":"c","name":"N","color":"rose","rules":{"tag":"co-op","mystery":1}})");
  ASSERT_TRUE(c.rules.has_value());
  EXPECT_EQ(json::write_text(c, json::Form::compact).value(),
            R"({"id":"c","name":"N","color":"rose","rules":{"installed":false,"favorite":false,)"
            R"("unplayed":false,"platform":"","kind":"","backlog":"","tag":"co-op"}})");
  EXPECT_EQ(read_or_fail<CollectionRules>("{}"), CollectionRules{});
  EXPECT_EQ(read_or_fail<CollectionRules>("[]"), CollectionRules{});
  // The second position is favorite.
  EXPECT_TRUE(read_or_fail<CollectionRules>("[false,true]").favorite);
}

TEST(CollectionFormat, Refusals) {
  // A missing member is reported in the record's own order, so an object with only a color is told
  // about id. Rules may not be of another type, and their own errors come through unchanged. The
  // last case has eight elements for seven rules.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "missing field `id`"},
      {R"({"color":"mint"})", "missing field `id`"},
      {R"({"id":"c","color":"mint"})", "missing field `name`"},
      {R"({"id":"c","name":"n"})", "missing field `color`"},
      {"[]", "invalid length 0, expected struct Collection with 4 elements"},
      {R"(["c","n"])", "invalid length 2, expected struct Collection with 4 elements"},
      {R"(["c","n","mint",null,1])", "invalid length 5, expected fewer elements in array"},
      {R"({"id":null,"name":"n","color":"mint"})", "invalid type: null, expected a string"},
      {R"({"id":"c","id":"d","name":"n","color":"mint"})", "duplicate field `id`"},
      {R"({"id":"c","name":"n","color":"mint","rules":"smart"})",
       R"(invalid type: string "smart", expected struct CollectionRules)"},
      {R"({"id":"c","name":"n","color":"mint","rules":5})",
       "invalid type: integer `5`, expected struct CollectionRules"},
      {R"({"id":"c","name":"n","color":"mint","rules":{"favorite":null}})",
       "invalid type: null, expected a boolean"},
      {R"({"id":"c","name":"n","color":"mint","rules":{"tag":null}})",
       "invalid type: null, expected a string"},
      {R"({"id":"c","name":"n","color":"mint","rules":{"tag":"a","tag":"b"}})",
       "duplicate field `tag`"},
      {R"({"id":"c","name":"n","color":"mint","rules":[false,false,false,"","","","",1]})",
       "invalid length 8, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Collection>(c.text), c.error);
  }
}

TEST(CollectionIds, CountUpFromTheClockPastTakenIds) {
  std::vector<Collection> existing;
  // The id is the given time behind a fixed prefix, as long as nobody holds it.
  EXPECT_EQ(preferences::new_collection_id(existing, 1700000000000), "collection-1700000000000");
  existing.push_back(manual("collection-1700000000000", "a"));
  existing.push_back(manual("collection-1700000000001", "b"));
  // The ids ending in 0 and 1 are taken, so the count goes on to 2.
  EXPECT_EQ(preferences::new_collection_id(existing, 1700000000000), "collection-1700000000002");
  // Two collections made within one millisecond.
  const auto first = preferences::new_collection_id({}, 5);
  // The clock still says 5, but the first id is now in the list, which moves this one on to 6.
  const auto second = preferences::new_collection_id({manual(first, "x")}, 5);
  EXPECT_EQ(first, "collection-5");
  EXPECT_EQ(second, "collection-6");
}

TEST(CollectionNames, FullUnicodeLowerCasing) {
  EXPECT_TRUE(preferences::names_clash("Weekend", "WEEKEND"));
  EXPECT_TRUE(preferences::names_clash("ÉCOLE", "école"));
  // A capital sigma at the end of a word lowers to its final form, not to the usual small sigma.
  // Mapping letter by letter without looking at the position would miss this clash.
  EXPECT_TRUE(preferences::names_clash("\xce\x9f\xce\x94\xce\x9f\xce\xa3",  // final sigma
                                       "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"));
  EXPECT_TRUE(preferences::names_clash("Ⅻ", "ⅻ"));
  // Names are lower-cased, not case-folded: "STRASSE" becomes "strasse", which is not "straße".
  EXPECT_FALSE(preferences::names_clash("STRASSE", "straße"));
  EXPECT_FALSE(preferences::names_clash(" a", "a"));        // not trimmed
  EXPECT_EQ(text::unicode_lower("İ"), "i\xcc\x87");         // full mapping, two code points
  EXPECT_TRUE(preferences::names_clash_ascii("Weekend", "wEEKEND"));
  // The ASCII variant changes only A to Z, so É and é stay different.
  EXPECT_FALSE(preferences::names_clash_ascii("ÉCOLE", "école"));
}

TEST(CollectionRulesValidity, Table) {
  // One rule that is set is enough, and text is not trimmed before that is decided. Lengths count
  // characters: 24 times "ü" is 48 bytes and still fits. A tab is allowed although other control
  // characters are not.
  const struct {
    const char* what;
    CollectionRules rules;
    const char* result;
  } cases[] = {
      {"nothing set", {}, "Choose at least one smart collection rule."},
      {"one flag", {.installed = true}, "ok"},
      {"unplayed", {.unplayed = true}, "ok"},
      {"spaces count as set", {.platform = "   "}, "ok"},
      {"backlog", {.backlog = "completed"}, "ok"},
      {"unknown backlog", {.backlog = "Playing"}, "Unknown smart collection backlog."},
      {"platform of 80", {.platform = repeat("p", 80)}, "ok"},
      {"platform of 81",
       {.platform = repeat("p", 81)},
       "Use text up to 80 characters, without control characters."},
      {"kind with a control character",
       {.kind = "a\x01"},
       "Use text up to 80 characters, without control characters."},
      {"kind with a tab", {.kind = "a\tb"}, "ok"},
      {"tag of 24", {.tag = repeat("ü", 24)}, "ok"},
      {"tag of 25",
       {.tag = repeat("t", 25)},
       "Use text up to 24 characters, without control characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(preferences::validate_collection_rules(c.rules)), c.result);
  }
}

TEST(CollectionsValidity, DocumentRulesInListOrder) {
  const std::string invalid = "Invalid collection in local data.";
  const std::string name_text = "Use text up to 48 characters, without control characters.";
  // Only a name that is too long or holds a control character keeps its own message; every other
  // failure, bad smart rules included, becomes the general one. Names are compared without
  // trimming, so "One" and "One " may stand side by side.
  const struct {
    const char* what;
    std::vector<Collection> collections;
    std::string result;
  } cases[] = {
      {"none", {}, "ok"},
      {"two distinct", {manual("a", "One"), manual("b", "Two", "amber")}, "ok"},
      {"every colour",
       {manual("a", "1", "mint"), manual("b", "2", "blue"), manual("c", "3", "rose"),
        manual("d", "4", "amber"), manual("e", "5", "violet")},
       "ok"},
      {"unknown colour", {manual("a", "One", "green")}, invalid},
      {"colour in capitals", {manual("a", "One", "Mint")}, invalid},
      {"repeated id", {manual("a", "One"), manual("a", "Two")}, invalid},
      {"malformed id", {manual("A", "One")}, invalid},
      {"empty id", {manual("", "One")}, invalid},
      {"blank name", {manual("a", "  ")}, invalid},
      {"empty name", {manual("a", "")}, invalid},
      {"name clash in ASCII case", {manual("a", "Weekend"), manual("b", "weekend")}, invalid},
      {"name clash in other letters", {manual("a", "ÉTÉ"), manual("b", "été")}, invalid},
      {"names differing by a space", {manual("a", "One"), manual("b", "One ")}, "ok"},
      {"name of 48 in any script", {manual("a", repeat("日", 48))}, "ok"},
      {"name of 49", {manual("a", repeat("日", 49))}, name_text},
      {"name with a carriage return", {manual("a", "a\rb")}, name_text},
      {"smart without a rule", {{"a", "One", "mint", CollectionRules{}}}, invalid},
      {"smart with a bad backlog",
       {{"a", "One", "mint", CollectionRules{.backlog = "x"}}},
       invalid},
      {"smart with a rule", {{"a", "One", "mint", CollectionRules{.favorite = true}}}, "ok"},
      // The first failure in list order decides.
      {"name text before a later colour",
       {manual("a", repeat("n", 49)), manual("b", "B", "x")},
       name_text},
  };
  // Reordering a list can change the message: the last case reports the long name of its first
  // collection, not the bad colour of its second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(preferences::validate_collections(c.collections)), c.result);
  }
}

TEST(NewManualCollection, ChecksInTheirOrder) {
  std::vector<Collection> some = {manual("a", "Weekend"), manual("b", "ÉTÉ")};
  std::vector<Collection> full;
  // Forty collections named "0" to "39" fill the list exactly. The name "1" therefore breaks the
  // limit and clashes as well, which shows that the limit is checked first.
  for (int i = 0; i < 40; ++i) full.push_back(manual("c" + std::to_string(i), std::to_string(i)));
  const std::string name_text = "Use text up to 48 characters, without control characters.";
  // The checks run in the order text, blank name, limit, clash, colour. The length is taken before
  // trimming: a space and 47 letters make 48 and pass, while a space and 48 letters are refused
  // although the trimmed name would fit.
  const struct {
    const char* what;
    // A reference, so the table copies no lists; some and full have to outlive it.
    const std::vector<Collection>& existing;
    std::string name, colour, result;
  } cases[] = {
      {"accepted and trimmed", some, "  Couch  ", "mint", "Couch"},
      {"48 characters counted before trimming", some, " " + repeat("x", 47), "mint",
       repeat("x", 47)},
      {"49 before trimming", some, " " + repeat("x", 48), "mint", name_text},
      {"text check before the limit", full, "a\x02", "mint", name_text},
      {"blank", some, "   ", "mint", "Give the collection a name."},
      {"blank before the limit", full, "", "mint", "Give the collection a name."},
      {"limit", full, "New", "mint", "The collection limit is 40."},
      {"limit before a clash", full, "1", "mint", "The collection limit is 40."},
      {"ASCII clash", some, "WEEKEND", "mint", "A collection already uses that name."},
      {"clash before the colour", some, "weekend", "green", "A collection already uses that name."},
      {"non-ASCII case passes here", some, "été", "mint", "été"},
      {"colour", some, "Couch", "green", "Choose a collection colour."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = preferences::check_new_manual_collection(c.existing, c.name, c.colour);
    // On success the check returns the trimmed name, so the result column holds either that name
    // or the message.
    EXPECT_EQ(r ? *r : r.error(), c.result);
  }
  // A name that differs only in non-ASCII case passes the direct check and is
  // caught by the document check.
  auto doc = some;
  // The id and the colour are valid and the id is new, so the clash with "ÉTÉ" is the only reason
  // left to refuse the list.
  doc.push_back(manual("c", "été"));
  EXPECT_EQ(outcome(preferences::validate_collections(doc)), "Invalid collection in local data.");
}

}  // namespace
