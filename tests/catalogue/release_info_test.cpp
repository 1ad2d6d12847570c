/*
 * Fixes how release records travel between JSON and memory: which keys may be absent, which values
 * are refused and with what exact message, and how a record looks when written back. Most tests
 * read a text as ReleaseAsset, Dependency or ReleaseInfo and compare either the error or the
 * re-written form. A release nests assets, and an asset may nest a dependency, so an error from an
 * inner record surfaces as the error of the outer one. The lookup functions and the saturating
 * download total are tested on records built directly in memory.
 */
#include "catalogue/release_info.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "support/record_reading.hpp"

namespace {
using test_support::pretty_round_trip;
using test_support::read_error;

using catalogue::Dependency;
using catalogue::ReleaseAsset;
using catalogue::ReleaseInfo;

// Compact, with all eight keys in the order the writer uses, so the same text can serve as input
// and as expected output in ReadsAndWritesInDeclarationOrder.
constexpr const char* kAsset =
    R"({"id":7,"name":"game-windows.zip","size":5000,"url":"https://github.com/o/r/releases/download/v1/game-windows.zip",)"
    R"("sha256":"ab","managed":true,"integritySource":"github","dependency":null})";

// Absent keys do not stay absent: after one read and write the text holds all eight, with null for
// the two empty optionals and an empty string for the integrity source.
TEST(ReleaseAsset, DefaultsOfOptionalKeysAndWrittenForm) {
  auto a = json::from_value<ReleaseAsset>(
      json::Value::parse(R"({"id":1,"name":"a.zip","size":0,"url":"u","managed":false})"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_FALSE(a->sha256);
  EXPECT_EQ(a->integrity_source, "");
  EXPECT_FALSE(a->dependency);
  EXPECT_EQ(json::to_value(*a).dump(),
            R"({"id":1,"name":"a.zip","size":0,"url":"u","sha256":null,"managed":false,)"
            R"("integritySource":"","dependency":null})");
}

// Reading keeps the source as plain text, and turning it into an enum value is a separate step
// that can fail. A record with an unfamiliar source therefore still loads and keeps its text.
TEST(ReleaseAsset, UnknownIntegritySourceTextIsKept) {
  auto a = json::from_value<ReleaseAsset>(json::Value::parse(
      R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"integritySource":"mirror"})"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->integrity_source, "mirror");
  EXPECT_FALSE(catalogue::parse_integrity_source("mirror"));
  EXPECT_EQ(catalogue::parse_integrity_source("reviewed-pinned"),
            catalogue::IntegritySource::reviewed_pinned);
  EXPECT_EQ(catalogue::integrity_source_text(catalogue::IntegritySource::github), "github");
}

// Messages are compared in full, so the wording is part of the contract. A null is not the same as
// an absent key: integritySource may be left out but not be null. An id one above the 64-bit
// maximum is parsed as a floating point number, which is why its message speaks of
// 18446744073709552000.0 and not of a range.
TEST(ReleaseAsset, Refusals) {
  struct Case {
    const char* text;
    // The array forms are read by position. Five values stop short of managed, the sixth and last
    // required one, while nine exceed the eight fields, and the two mistakes have different
    // messages.
    const char* error;
  } cases[] = {
      {"{}", "missing field `id`"},
      {R"({"id":1,"name":"a","size":1,"url":"u"})", "missing field `managed`"},
      {R"({"id":1,"name":"a","size":1,"url":"u","managed":null})",
       "invalid type: null, expected a boolean"},
      {R"({"id":1,"name":"a","size":1,"url":"u","managed":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"id":1,"name":"a","size":1,"url":"u","managed":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"integritySource":null})",
       "invalid type: null, expected a string"},
      {R"({"id":18446744073709551616,"name":"a","size":1,"url":"u","managed":true})",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"id":-1,"name":"a","size":1,"url":"u","managed":true})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"id":1.0,"name":"a","size":1,"url":"u","managed":true})",
       "invalid type: floating point `1.0`, expected u64"},
      {R"({"id":"5","name":"a","size":1,"url":"u","managed":true})",
       "invalid type: string \"5\", expected u64"},
      {R"({"ID":1,"name":"a","size":1,"url":"u","managed":true})", "missing field `id`"},
      {R"([1,"a",1,"u",null])", "invalid length 5, expected struct ReleaseAsset with 8 elements"},
      {R"([1,"a",1,"u",null,true,"",null,0])",
       "invalid length 9, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct ReleaseAsset"},
      {R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"dependency":{}})",
       "missing field `repository`"},
  };
  // read_error gives the message of a failed read, or "accepted" when the text was read, so a case
  // that wrongly succeeds shows up as a plain text mismatch.
  for (const auto& c : cases) EXPECT_EQ(read_error<ReleaseAsset>(c.text), c.error) << c.text;
}

// The values are id, name, size, url, sha256 and managed. The two fields after them have defaults,
// so the array may end here.
TEST(ReleaseAsset, ArrayOfSixValuesTakesDefaults) {
  auto a = json::from_value<ReleaseAsset>(json::Value::parse(R"([1,"a",2,"u","ab",true])"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->sha256, "ab");
  EXPECT_TRUE(a->managed);
  EXPECT_EQ(a->integrity_source, "");
  EXPECT_FALSE(a->dependency);
}

// The largest unsigned 64-bit value has to survive exactly, which a double could not hold. The
// unknown key with a nested value shows that unfamiliar content is skipped.
TEST(ReleaseAsset, LargestIdIsRead) {
  auto a = json::from_value<ReleaseAsset>(json::Value::parse(
      R"({"id":18446744073709551615,"name":"a","size":1,"url":"u","managed":true,"digest":{"x":[1]}})"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->id, std::numeric_limits<std::uint64_t>::max());
}

// Contains all nine keys, so the tests below can remove, blank or repeat one key and know that the
// rest is complete.
constexpr const char* kDependency =
    R"({"repository":"o/engine","releaseId":3,"assetId":4,"name":"engine.zip","bytes":1000,)"
    R"("url":"https://github.com/o/engine/releases/download/v5/engine.zip","sha256":"cd",)"
    R"("requiredTag":"v1","module":"v5U/Game.dll"})";

TEST(Dependency, EveryKeyIsRequiredAndNoneNullable) {
  const std::string keys[] = {"repository", "releaseId", "assetId",     "name",  "bytes",
                              "url",        "sha256",    "requiredTag", "module"};
  // Each key is tried twice, once removed and once null, to show that the two mistakes are told
  // apart by their messages.
  for (const auto& key : keys) {
    // Parsed afresh for each key, since erase changes the value and a second missing key would
    // blur which one is reported.
    auto without = json::Value::parse(kDependency);
    without.erase(key);
    EXPECT_EQ(read_error<Dependency>(without.dump()), "missing field `" + key + "`");
    auto null = json::Value::parse(kDependency);
    null[key] = nullptr;
    // The three numeric keys report a different expected type from the six text keys.
    const bool number = key == "releaseId" || key == "assetId" || key == "bytes";
    EXPECT_EQ(read_error<Dependency>(null.dump()),
              std::string("invalid type: null, expected ") + (number ? "u64" : "a string"));
  }
  // No field has a default, so even one value short of nine is refused, unlike the shorter arrays
  // an asset accepts.
  EXPECT_EQ(read_error<Dependency>(R"(["o/e",1,2,"n",3,"u","s","t"])"),
            "invalid length 8, expected struct Dependency with 9 elements");
  EXPECT_EQ(read_error<Dependency>("true"),
            "invalid type: boolean `true`, expected struct Dependency");
}

TEST(Dependency, EqualityComparesAllNineFields) {
  auto a = json::from_value<Dependency>(json::Value::parse(kDependency));
  ASSERT_TRUE(a) << a.error();
  Dependency b = *a;
  EXPECT_EQ(*a, b);
  // Differs from the original in the case of one letter, "U" to "u", and that is enough to make
  // the records unequal.
  b.module = "v5u/Game.dll";
  EXPECT_NE(*a, b);
  // Restores b first, so that the next comparison differs in bytes alone, 1001 against 1000.
  b = *a;
  b.bytes = 1001;
  EXPECT_NE(*a, b);
}

// The keys arrive in reverse order with an unknown one at the end. The output has them in the
// fixed order and without the unknown key, so writing depends on the record and not on the text it
// came from.
TEST(ReleaseInfo, ReadsAndWritesInDeclarationOrder) {
  const std::string text =
      std::string(R"({"prerelease":true,"assets":[)") + kAsset +
      R"(],"checkedAt":9,"publishedAt":"2026-01-02T03:04:05Z","url":"https://github.com/o/r/releases/tag/v1",)"
      R"("body":"notes","name":"","tag":"v1","releaseId":12,"gameId":"zelda64","extra":[1,2]})";
  auto r = json::from_value<ReleaseInfo>(json::Value::parse(text));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(
      json::to_value(*r).dump(),
      std::string(
          R"({"gameId":"zelda64","releaseId":12,"tag":"v1","name":"","body":"notes",)"
          R"("url":"https://github.com/o/r/releases/tag/v1","publishedAt":"2026-01-02T03:04:05Z",)"
          R"("checkedAt":9,"assets":[)") +
          kAsset + R"(],"prerelease":true})");
}

// The first case is a success: nine values suffice because prerelease, the tenth, has a default.
// Key names are case-sensitive, so "gameID" is ignored as unknown and gameId is reported missing.
TEST(ReleaseInfo, Refusals) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"(["g",1,"t","n","b","u","p",2,[]])", "accepted"},
      {R"(["g",1,"t","n","b","u","p",2])",
       "invalid length 8, expected struct ReleaseInfo with 10 elements"},
      {R"(["g",1,"t","n","b","u","p",2,[],false,0])",
       "invalid length 11, expected fewer elements in array"},
      {R"({"gameId":"g","releaseId":1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","assets":[]})",
       "missing field `checkedAt`"},
      {R"({"gameId":"g","releaseId":-1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[]})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"gameId":"g","releaseId":1.5,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[]})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"gameId":"g","releaseId":1,"tag":"t","name":null,"body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[]})",
       "invalid type: null, expected a string"},
      {R"({"gameID":"g","releaseId":1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[]})",
       "missing field `gameId`"},
      {R"({"gameId":"g","releaseId":1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":null})",
       "invalid type: null, expected a sequence"},
      {R"({"gameId":"g","releaseId":1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[],"prerelease":null})",
       "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<ReleaseInfo>(c.text), c.error) << c.text;
}

TEST(ReleaseRecords, RepeatedKeysAreRefusedEvenWithEqualValues) {
  EXPECT_EQ(read_error<ReleaseAsset>(
                R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"managed":true})"),
            "duplicate field `managed`");
  // Position 1 is just after the opening brace, so module comes first with "m" and again at the
  // end with its real value.
  EXPECT_EQ(read_error<Dependency>(std::string(kDependency).insert(1, R"("module":"m",)")),
            "duplicate field `module`");
  // The other required keys are missing as well, yet the repetition is what gets reported, since
  // it is noticed before the record is complete.
  EXPECT_EQ(read_error<ReleaseInfo>(R"({"gameId":"g","gameId":"g"})"), "duplicate field `gameId`");
  // A map of releases keeps the later of two equal keys.
  auto map = json::read_text<std::map<std::string, ReleaseInfo>>(
      R"({"g":["g",1,"t","n","b","u","p",2,[]],"g":["g",2,"t","n","b","u","p",2,[]]})");
  ASSERT_TRUE(map) << map.error();
  // Both entries are complete array-form releases that differ in the second value, the release id,
  // so 2 identifies the later one.
  EXPECT_EQ(map->at("g").release_id, 2u);
}

// Words that merely begin like null are malformed JSON and must fail the read instead of passing
// for an absent dependency.
TEST(ReleaseRecords, ANullDependencyMustBeExactlyNull) {
  EXPECT_FALSE(json::read_text<ReleaseAsset>(
      R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"dependency":nul})"));
  EXPECT_FALSE(json::read_text<ReleaseAsset>(
      R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"dependency":none})"));
  EXPECT_EQ(read_error<ReleaseAsset>(
                R"({"id":1,"name":"a","size":1,"url":"u","managed":true,"dependency":null})"),
            "accepted");
}

TEST(ReleaseRecords, PrettyRecordIsWrittenBackByteIdentical) {
  constexpr std::string_view kRelease = R"({
  "gameId": "rigelengine",
  "releaseId": 9,
  "tag": "v0.9.1",
  "name": "RigelEngine v0.9.1",
  "body": "Line one\n\u0007 \"quoted\" /slash é",
  "url": "https://github.com/o/rigelengine/releases/tag/v0.9.1",
  "publishedAt": "",
  "checkedAt": 0,
  "assets": [
    {
      "id": 18446744073709551615,
      "name": "rigelengine_win_x64.zip",
      "size": 0,
      "url": "https://github.com/o/rigelengine/releases/download/v0.9.1/rigelengine_win_x64.zip",
      "sha256": "ABCDEFabcdef0123456789ABCDEFabcdef0123456789ABCDEFabcdef01234567",
      "managed": true,
      "integritySource": "reviewed-pinned",
      "dependency": null
    }
  ],
  "prerelease": false
})";
  // The comparison covers indentation and escapes too, so loading and saving an unchanged record
  // leaves its text alone.
  EXPECT_EQ(pretty_round_trip<ReleaseInfo>(kRelease), kRelease);
  // Absent prerelease reads as false and is written back.
  auto r = json::read_text<ReleaseInfo>(
      R"({"gameId":"g","releaseId":1,"tag":"t","name":"n","body":"b","url":"u","publishedAt":"p","checkedAt":0,"assets":[]})");
  ASSERT_TRUE(r) << r.error();
  // The closing brace in the searched text also proves that prerelease is written last.
  EXPECT_NE(json::write_text(*r, json::Form::compact).value().find(R"("prerelease":false})"),
            std::string::npos);
}

// Assets 1 and 2 share an id and are both managed, so the checks below show that the first match
// in list order wins.
TEST(ReleaseInfo, AssetLookupsAndDownloadTotal) {
  ReleaseInfo release;
  release.assets.resize(3);
  release.assets[0].id = 1;
  release.assets[1].id = 2;
  release.assets[1].managed = true;
  release.assets[2].id = 2;
  release.assets[2].managed = true;
  // Compares addresses, not contents: the lookup points into the release's own list. Such a
  // pointer is good only as long as the release lives and its list is not resized.
  EXPECT_EQ(catalogue::find_asset(release, 2), &release.assets[1]);
  EXPECT_EQ(catalogue::find_asset(release, 9), nullptr);
  EXPECT_EQ(catalogue::find_managed_asset(release), &release.assets[1]);

  ReleaseAsset asset;
  asset.size = 5000;
  EXPECT_EQ(catalogue::download_total_bytes(asset), 5000u);
  asset.dependency = Dependency{};
  asset.dependency->bytes = 1000;
  // The dependency counts towards the download: 5000 + 1000 = 6000.
  EXPECT_EQ(catalogue::download_total_bytes(asset), 6000u);
  // Adding 1000 to a size 10 below the maximum would wrap round to 989. The sum stops at the
  // maximum instead, so a huge size cannot look like a tiny download.
  asset.size = std::numeric_limits<std::uint64_t>::max() - 10;
  EXPECT_EQ(catalogue::download_total_bytes(asset), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace

namespace {

// The byte FF occurs nowhere in valid UTF-8, and one such byte in a name makes the whole record
// fail. The second text differs by holding C3 A9, a proper é, and is read.
TEST(ReleaseRecords, TextThatIsNotUtf8MakesTheRecordUnreadable) {
  const std::string bad_name =
      "{\"id\":1,\"name\":\"a\xff.zip\",\"size\":1,\"url\":\"u\",\"managed\":true}";
  EXPECT_FALSE(json::read_text<catalogue::ReleaseAsset>(bad_name));
  const std::string good_name =
      "{\"id\":1,\"name\":\"a\xc3\xa9.zip\",\"size\":1,\"url\":\"u\",\"managed\":true}";
  EXPECT_TRUE(json::read_text<catalogue::ReleaseAsset>(good_name));
}

}  // namespace
