/*
 * Checks the backup's JSON form and its limits in memory, without touching files. Text goes
 * through the record reader, which either yields a Backup or names the first problem it meets. The
 * limits are a separate step: a document can read well and still be refused for its version or
 * number of entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "backup/backup.hpp"
#include "json/record.hpp"
#include "support/backup_fixture.hpp"
#include "support/record_reading.hpp"

namespace {

using backup::Backup;
using test_support::BACKUP_FIXTURE;
using test_support::read_error;
using test_support::read_or_fail;

// Compares bytes, so a change in key order, indentation or number form fails too, even if the
// values survive.
TEST(BackupFormat, FixtureRoundTripsByteForByte) {
  EXPECT_EQ(test_support::pretty_round_trip<Backup>(BACKUP_FIXTURE), BACKUP_FIXTURE);
  const auto backup = read_or_fail<Backup>(BACKUP_FIXTURE);
  ASSERT_EQ(backup.entries.size(), 1u);
  EXPECT_TRUE(backup.preferences.games.at("custom-1700000000000").favorite);
}

// The preferences key is required, but an empty object is enough: absent settings take their
// defaults.
TEST(BackupFormat, EmptyEntriesWithPreferencesRead) {
  const auto backup = read_or_fail<Backup>(R"({"version":1,"entries":[],"preferences":{}})");
  EXPECT_TRUE(backup.entries.empty());
  EXPECT_EQ(backup.preferences, preferences::default_preferences_document());
  EXPECT_TRUE(backup::check_backup_limits(backup));
}

TEST(BackupFormat, Refusals) {
  // Null does not count as absent and is refused by type. A record may also be written as an array
  // of its fields in order, which is why [] fails on length. 4294967296 is one past the largest
  // u32.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "missing field `version`"},
      {R"({"version":1,"entries":[]})", "missing field `preferences`"},
      {R"({"version":1,"preferences":{}})", "missing field `entries`"},
      {R"({"entries":[],"preferences":{}})", "missing field `version`"},
      {"[]", "invalid length 0, expected struct Backup with 3 elements"},
      {"[1,[]]", "invalid length 2, expected struct Backup with 3 elements"},
      {"[1,[],{},0]", "invalid length 4, expected fewer elements in array"},
      {R"({"version":1,"version":1,"entries":[],"preferences":{}})", "duplicate field `version`"},
      {R"({"version":1,"entries":null,"preferences":{}})",
       "invalid type: null, expected a sequence"},
      {R"({"version":1,"entries":[],"preferences":null})",
       "invalid type: null, expected struct PreferencesDocument"},
      {R"({"version":1,"entries":[{}],"preferences":{}})", "missing field `gameId`"},
      {R"({"version":1,"entries":[],"preferences":{"settings":{"offline":null}}})",
       "invalid type: null, expected a boolean"},
      {R"({"version":4294967296,"entries":[],"preferences":{}})",
       "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Backup>(c.text), c.error);
  }
}

// A fresh Backup already carries the accepted version, so the first two checks test only the
// count: 500 passes and 501 does not. Versions on either side, 0 and 2, are refused.
TEST(BackupLimits, VersionAndEntryCount) {
  const std::string bad = "Unsupported library backup.";
  Backup backup;
  backup.entries.resize(500);
  EXPECT_TRUE(backup::check_backup_limits(backup));
  backup.entries.resize(501);
  EXPECT_EQ(backup::check_backup_limits(backup).error(), bad);
  backup.entries.clear();
  backup.version = 2;
  EXPECT_EQ(backup::check_backup_limits(backup).error(), bad);
  backup.version = 0;
  EXPECT_EQ(backup::check_backup_limits(backup).error(), bad);
}

}  // namespace
