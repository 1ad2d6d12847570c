/*
 * Pins the stored text of two records, the options and the staged update, in both directions. The
 * writers must give compact JSON with a fixed member order. The readers are checked through the
 * exact error text that read_error returns, while automatic_from_text turns those same errors into
 * a default of true. A staged size has its own check, apart from parsing, so a record can read
 * well and still be refused later.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/reader.hpp"
#include "json/record.hpp"
#include "launcher_updates/update_records.hpp"
#include "support/record_reading.hpp"

namespace {

using launcher_updates::Options;
using launcher_updates::Staged;
using test_support::read_error;
using test_support::read_or_fail;

TEST(UpdateOptions, WrittenCompactWithItsOneMember) {
  EXPECT_EQ(launcher_updates::options_text(Options{false}).value(), R"({"automatic":false})");
  EXPECT_EQ(launcher_updates::options_text(Options{true}).value(), R"({"automatic":true})");
}

// An array is read by position, so [false] is a usable record and gives false. An unknown member
// is skipped, but a repeated one spoils the text even when both copies agree, and so does a
// byte-order mark before the brace.
TEST(UpdateOptions, EveryUnusableTextMeansAutomatic) {
  const struct {
    const char* text;
    bool automatic;
  } cases[] = {
      {R"({"automatic":false,"unknown":[1]})", false},
      {R"([false])", false},
      {R"({"automatic":true})", true},
      {"{}", true},
      {"[]", true},
      {R"({"automatic":null})", true},
      {R"({"automatic":"false"})", true},
      {R"({"automatic":false,"automatic":false})", true},
      {"not json", true},
      {"\xef\xbb\xbf{\"automatic\":false}", true},
      {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(launcher_updates::automatic_from_text(c.text), c.automatic);
  }
  // automatic_from_text hides why a text was refused; reading the record directly shows that these
  // two fail instead of being read as an empty record.
  EXPECT_EQ(read_error<Options>("{}"), "missing field `automatic`");
  EXPECT_EQ(read_error<Options>("[]"), "invalid length 0, expected struct Options with 1 element");
}

// Members stand in key order at each level, since the round trip below compares the text byte for
// byte.
constexpr std::string_view STAGED =
    R"({"manifest":{"notes":"Fixes","platforms":{"windows-x86_64":{"signature":"s","url":"https://x/p.exe"}},)"
    R"("pub_date":"2026-12-01T00:00:00Z","version":"0.15.12"},)"
    R"("sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","size":67108864})";

TEST(StagedRecord, CompactRoundTripAndSortedManifest) {
  const auto staged = read_or_fail<Staged>(STAGED);
  EXPECT_EQ(launcher_updates::staged_text(staged).value(), STAGED);
  // A manifest whose members arrived in another order is written by key.
  Staged shuffled = staged;
  shuffled.manifest =
      json::parse(
          R"({"version":"0.15.12","pub_date":"2026-12-01T00:00:00Z",)"
          R"("platforms":{"windows-x86_64":{"url":"https://x/p.exe","signature":"s"}},"notes":"Fixes"})")
          .value();
  EXPECT_EQ(launcher_updates::staged_text(shuffled).value(), STAGED);
}

// The array form needs the three values in the order manifest, sha256, size; two or four are
// refused, each with its own message.
TEST(StagedRecord, Refusals) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"sha256":"a","size":1})", "missing field `manifest`"},
      {R"({"manifest":{},"size":1})", "missing field `sha256`"},
      {R"({"manifest":{},"sha256":"a"})", "missing field `size`"},
      {R"([{},"a"])", "invalid length 2, expected struct Staged with 3 elements"},
      {R"([{},"a",1,2])", "invalid length 4, expected fewer elements in array"},
      {R"({"manifest":{},"sha256":"a","size":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"manifest":{},"sha256":null,"size":1})", "invalid type: null, expected a string"},
      {R"({"manifest":{},"manifest":{},"sha256":"a","size":1})", "duplicate field `manifest`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Staged>(c.text), c.error);
  }
}

TEST(StagedRecord, SizeBounds) {
  const std::string bad = "The saved update has an invalid size. Check again to replace it.";
  // The bounds are 1 and 67,108,864 (64 * 1024 * 1024), both accepted. Zero, one byte more and the
  // largest u64 are refused.
  for (std::uint64_t size : {0ull, 67'108'865ull, 18'446'744'073'709'551'615ull}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(launcher_updates::check_staged_size(Staged{{}, "", size}).error(), bad);
  }
  for (std::uint64_t size : {1ull, 67'108'864ull}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(launcher_updates::check_staged_size(Staged{{}, "", size}));
  }
}

TEST(StagedRecord, TextThatCannotBeEncodedFails) {
  Staged staged{json::Value::object(), "", 1};
  // 0xC3 opens a two-byte UTF-8 sequence that never ends, so the string has no JSON form and the
  // writer must return an error.
  staged.manifest["notes"] = std::string("\xc3");
  EXPECT_EQ(launcher_updates::staged_text(staged).error(), "Could not save release information.");
}

}  // namespace
