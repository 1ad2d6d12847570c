/*
 * Pins down the JSON form of the automatic progress journal: a version, a map of source paths by
 * game, and unlock records by game and achievement id. The tests go through the support helpers,
 * which read text into the document, write it back, or return the reader's error. Writing is
 * compared as exact text, so spacing and key order count as part of the format. Reading is checked
 * for its defaults, for the array form and for the wording of its refusals.
 */
#include "progress/automatic_progress_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/record_reading.hpp"

namespace {

using progress::AutomaticProgressDocument;
using progress::Unlock;
using test_support::pretty_round_trip;
using test_support::read_error;
using test_support::read_or_fail;

// Already laid out as the writer produces it, with two-space indents and sorted keys; Zeta comes
// first because uppercase letters precede lowercase ones in byte order. It holds the largest u32
// and u64 values, the latter beyond what a double can represent exactly, along with an empty game
// map, an empty hash and escaped backslashes.
constexpr std::string_view kFullJournal = R"({
  "version": 1,
  "sources": {
    "Zeta": "/saves/Zeta",
    "openmw": "/home/u/.local/share/openmw/saves",
    "zelda64": "C:\\Users\\u\\AppData\\Zelda64"
  },
  "unlocked": {
    "openmw": {},
    "zelda64": {
      "first-heart": {
        "detectedAt": 1700000000000,
        "adapterId": "zelda64-save",
        "adapterVersion": 4294967295,
        "saveSha256": "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"
      },
      "master-sword": {
        "detectedAt": 18446744073709551615,
        "adapterId": "zelda64-save",
        "adapterVersion": 0,
        "saveSha256": ""
      }
    }
  }
})";

TEST(AutomaticProgressDocument, FullFixtureIsWrittenBackByteIdentical) {
  EXPECT_EQ(pretty_round_trip<AutomaticProgressDocument>(kFullJournal), kFullJournal);
}

// Absent top-level fields take their defaults, with version 1 and both maps empty. An array
// supplies the fields by position, so [2] sets only the version.
TEST(AutomaticProgressDocument, EmptyObjectAndArrayAreTheDefaultJournal) {
  const std::string empty = "{\n  \"version\": 1,\n  \"sources\": {},\n  \"unlocked\": {}\n}";
  EXPECT_EQ(json::write_text(AutomaticProgressDocument{}, json::Form::pretty).value(), empty);
  EXPECT_EQ(read_or_fail<AutomaticProgressDocument>("{}"), AutomaticProgressDocument{});
  EXPECT_EQ(read_or_fail<AutomaticProgressDocument>("[]"), AutomaticProgressDocument{});
  EXPECT_EQ(read_or_fail<AutomaticProgressDocument>(R"([2])").version, 2u);
}

// Keys are inserted out of order on purpose. The output puts openmw before zelda64, and B (0x42)
// before b (0x62), so sorting ignores neither case nor nesting level.
TEST(AutomaticProgressDocument, MapsAreWrittenInByteOrder) {
  AutomaticProgressDocument doc;
  doc.unlocked["zelda64"]["b"] = Unlock{1, "x", 1, "s"};
  doc.unlocked["zelda64"]["B"] = Unlock{2, "x", 1, "s"};
  doc.unlocked["openmw"]["a"] = Unlock{3, "y", 2, "s"};
  doc.sources["zelda64"] = "/z";
  doc.sources["openmw"] = "/o";
  const auto text = json::write_text(doc, json::Form::compact).value();
  EXPECT_EQ(
      text,
      R"({"version":1,"sources":{"openmw":"/o","zelda64":"/z"},"unlocked":{"openmw":{"a":)"
      R"({"detectedAt":3,"adapterId":"y","adapterVersion":2,"saveSha256":"s"}},"zelda64":{"B":)"
      R"({"detectedAt":2,"adapterId":"x","adapterVersion":1,"saveSha256":"s"},"b":)"
      R"({"detectedAt":1,"adapterId":"x","adapterVersion":1,"saveSha256":"s"}}}})");
  // Reading the compact text and writing it again must reproduce it, which shows that the order
  // does not depend on how the document was filled.
  EXPECT_EQ(
      json::write_text(read_or_fail<AutomaticProgressDocument>(text), json::Form::compact).value(),
      text);
}

// The word accepted stands for text that reads without error. Repeated struct fields are refused,
// while a repeated map key such as g is accepted. Top-level fields may be left out but not be
// null, whereas an unlock needs all four of its fields, and in array form exactly four elements.
TEST(AutomaticProgressDocument, ReaderRefusals) {
  // Three of the four unlock fields without the enclosing braces, so a case can close the object
  // at once to leave saveSha256 missing, or append a null or a duplicate.
  const std::string unlock = R"("detectedAt":1,"adapterId":"a","adapterVersion":1)";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {R"({"sources":null})", "invalid type: null, expected a map"},
      {R"({"unlocked":null})", "invalid type: null, expected a map"},
      {R"({"version":null})", "invalid type: null, expected u32"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":1,"version":1})", "duplicate field `version`"},
      {R"({"sources":{"g":null}})", "invalid type: null, expected path string"},
      {R"({"sources":{"g":"/a","g":"/b"}})", "accepted"},
      {R"({"unlocked":{"g":[]}})", "invalid type: sequence, expected a map"},
      {R"({"unlocked":{"g":{"a":{)" + unlock + R"(}}}})", "missing field `saveSha256`"},
      {R"({"unlocked":{"g":{"a":{)" + unlock + R"(,"saveSha256":null}}}})",
       "invalid type: null, expected a string"},
      {R"({"unlocked":{"g":{"a":{"detectedAt":1,"adapterId":"a","adapterVersion":"1","saveSha256":"s"}}}})",
       "invalid type: string \"1\", expected u32"},
      {R"({"unlocked":{"g":{"a":{"detectedAt":1,"adapterId":"a","adapterVersion":4294967296,"saveSha256":"s"}}}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"unlocked":{"g":{"a":{"detectedAt":1.5,"adapterId":"a","adapterVersion":1,"saveSha256":"s"}}}})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"unlocked":{"g":{"a":{)" + unlock + R"(,"saveSha256":"s","adapterId":"b"}}}})",
       "duplicate field `adapterId`"},
      {R"({"unlocked":{"g":{"a":[1,"a",1]}}})",
       "invalid length 3, expected struct Unlock with 4 elements"},
      {R"({"unlocked":{"g":{"a":[1,"a",1,"s"]}}})", "accepted"},
      {R"({"unlocked":{"g":{"a":[1,"a",1,"s",0]}}})",
       "invalid length 5, expected fewer elements in array"},
      {R"({"unlocked":{"g":{"a":null}}})", "invalid type: null, expected struct Unlock"},
      {R"({"unlocked":{"g":{"a":[]}}})",
       "invalid length 0, expected struct Unlock with 4 elements"},
      {R"({"unlocked":{"g":{"a":{}}}})", "missing field `detectedAt`"},
      {R"([1,{},{},0])", "invalid length 4, expected fewer elements in array"},
      {R"([1,{},{}])", "accepted"},
      {R"("x")", "invalid type: string \"x\", expected struct Document"},
  };
  // Messages are compared in full, so a change of wording in the reader fails here too; the input
  // text is printed to identify the case.
  for (const auto& c : cases)
    EXPECT_EQ(read_error<AutomaticProgressDocument>(c.text), c.error) << c.text;
}

}  // namespace
