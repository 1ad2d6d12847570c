/*
 * Pins down the JSON form of the saved download queue and the rules for its contents. One full
 * fixture is read and written back, and small generated texts provoke the reader's error messages.
 * Reading and checking are separate steps: the reader settles types, required fields and
 * duplicates, while the check functions judge version, job count and job ids. The last tests cover
 * the status texts and the groups that decide what may be paused, reordered or treated as
 * finished.
 */
#include "downloads/download_queue_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/download_status.hpp"
#include "support/record_reading.hpp"

namespace {

using downloads::DownloadQueueDocument;
using downloads::Job;
using test_support::pretty_round_trip;
using test_support::read_error;
using test_support::read_or_fail;

constexpr std::string_view kFullQueue = R"({
  "version": 1,
  "jobs": [
    {
      "id": "zelda64-1700000000000",
      "gameId": "zelda64",
      "title": "Zelda 64: Recompiled",
      "release": {
        "gameId": "zelda64",
        "releaseId": 201,
        "tag": "v1.2.2",
        "name": "Release \"v1.2.2\"",
        "body": "Fixes:\r\n- crash \u0001",
        "url": "https://github.com/o/zelda64/releases/tag/v1.2.2",
        "publishedAt": "2026-11-03T10:00:00Z",
        "checkedAt": 1700000000000,
        "assets": [
          {
            "id": 301,
            "name": "Zelda64Recompiled-v1.2.2-Windows.zip",
            "size": 5000,
            "url": "https://github.com/o/zelda64/releases/download/v1.2.2/Zelda64Recompiled-v1.2.2-Windows.zip",
            "sha256": "1111111111111111111111111111111111111111111111111111111111111111",
            "managed": true,
            "integritySource": "github",
            "dependency": {
              "repository": "o/engine",
              "releaseId": 5,
              "assetId": 6,
              "name": "engine.zip",
              "bytes": 1000,
              "url": "https://github.com/o/engine/releases/download/v5/engine.zip",
              "sha256": "2222222222222222222222222222222222222222222222222222222222222222",
              "requiredTag": "v1.2.2",
              "module": "v5U/Game.dll"
            }
          },
          {
            "id": 302,
            "name": "source.tar.gz",
            "size": 0,
            "url": "u",
            "sha256": null,
            "managed": false,
            "integritySource": "",
            "dependency": null
          }
        ],
        "prerelease": false
      },
      "asset": {
        "id": 301,
        "name": "Zelda64Recompiled-v1.2.2-Windows.zip",
        "size": 5000,
        "url": "https://github.com/o/zelda64/releases/download/v1.2.2/Zelda64Recompiled-v1.2.2-Windows.zip",
        "sha256": "1111111111111111111111111111111111111111111111111111111111111111",
        "managed": true,
        "integritySource": "github",
        "dependency": {
          "repository": "o/engine",
          "releaseId": 5,
          "assetId": 6,
          "name": "engine.zip",
          "bytes": 1000,
          "url": "https://github.com/o/engine/releases/download/v5/engine.zip",
          "sha256": "2222222222222222222222222222222222222222222222222222222222222222",
          "requiredTag": "v1.2.2",
          "module": "v5U/Game.dll"
        }
      },
      "status": "paused",
      "downloaded": 2500,
      "total": 6000,
      "speed": 0,
      "progress": 0,
      "error": "Paused when the app closed. Resume when ready.",
      "createdAt": 1700000000000
    },
    {
      "id": "devilutionx-5",
      "gameId": "devilutionx",
      "title": "DevilutionX",
      "release": {
        "gameId": "devilutionx",
        "releaseId": 18446744073709551615,
        "tag": "1.5.5",
        "name": "",
        "body": "",
        "url": "r",
        "publishedAt": "",
        "checkedAt": 0,
        "assets": [],
        "prerelease": true
      },
      "asset": {
        "id": 1,
        "name": "a.zip",
        "size": 1,
        "url": "u",
        "sha256": "ABCDEF",
        "managed": true,
        "integritySource": "mirror",
        "dependency": null
      },
      "status": "stalled",
      "downloaded": 0,
      "total": 1,
      "speed": 512000,
      "progress": 100,
      "error": "",
      "createdAt": 5
    }
  ]
})";

TEST(DownloadQueueDocument, FullFixtureIsWrittenBackByteIdentical) {
  EXPECT_EQ(pretty_round_trip<DownloadQueueDocument>(kFullQueue), kFullQueue);
  const auto doc = read_or_fail<DownloadQueueDocument>(kFullQueue);
  // The document passes although the second job has an unknown status and a six-character digest,
  // so this check does not cover those fields.
  EXPECT_TRUE(downloads::check_download_queue_document(doc));
  ASSERT_EQ(doc.jobs.size(), 2u);
  // A status the system never writes is kept as read.
  EXPECT_EQ(doc.jobs[1].status, "stalled");
  // The text survives reading because a job holds its status as a string. Converting it to a
  // JobStatus fails, and it does not count as finished.
  EXPECT_FALSE(downloads::parse_job_status("stalled"));
  EXPECT_FALSE(core::is_finished_download("stalled"));
}

// A default document already carries version 1 and an empty list. The compact form keeps the
// pretty form's key order, and the largest 64-bit number is written with all its digits instead of
// being rounded.
TEST(DownloadQueueDocument, EmptyQueueAndTheCompactJobForm) {
  EXPECT_EQ(json::write_text(DownloadQueueDocument{}, json::Form::pretty).value(),
            "{\n  \"version\": 1,\n  \"jobs\": []\n}");
  const auto doc = read_or_fail<DownloadQueueDocument>(kFullQueue);
  EXPECT_EQ(
      json::write_text(doc.jobs[1], json::Form::compact).value(),
      R"({"id":"devilutionx-5","gameId":"devilutionx","title":"DevilutionX",)"
      R"("release":{"gameId":"devilutionx","releaseId":18446744073709551615,"tag":"1.5.5",)"
      R"("name":"","body":"","url":"r","publishedAt":"","checkedAt":0,"assets":[],"prerelease":true},)"
      R"("asset":{"id":1,"name":"a.zip","size":1,"url":"u","sha256":"ABCDEF","managed":true,)"
      R"("integritySource":"mirror","dependency":null},"status":"stalled","downloaded":0,)"
      R"("total":1,"speed":512000,"progress":100,"error":"","createdAt":5})");
}

// One job as compact text, with `extra` members appended (which may repeat a key).
std::string job_text(const std::string& extra, bool drop_error = false) {
  // Release and asset are written as arrays, which the reader accepts with values in field order.
  // Both stop early: the release omits prerelease, and the asset omits integritySource and
  // dependency, so those trailing fields are optional.
  std::string text =
      R"({"id":"g-1","gameId":"g","title":"T","release":["g",1,"t","n","b","u","p",2,[]],)"
      R"("asset":[1,"a",1,"u",null,true],"status":"queued","downloaded":0,"total":1,"speed":0,)"
      R"("progress":0,)";
  // Dropping the key lets a caller see it reported as missing, or supply another value through
  // `extra` without causing a duplicate. The text in `extra` has to begin with a comma, since it
  // follows createdAt directly.
  if (!drop_error) text += R"("error":"",)";
  text += R"("createdAt":1)";
  return "{\"version\":1,\"jobs\":[" + text + extra + "}]}";
}

// The reader stops at the first fault it meets. A job with only an id and a progress of 50.5 is
// refused for the number's type, not for its missing fields. In the same way a second progress key
// is reported as a duplicate before its value is looked at.
TEST(DownloadQueueDocument, ReaderRefusals) {
  // Jobs and the document may also be arrays. A job needs exactly 12 elements and a document 2;
  // fewer and more give different messages, as the job rows with 11 and 13 elements show.
  struct Case {
    std::string text;
    // "accepted" stands for a read without error. The other texts are compared in full, so
    // rewording a reader message breaks this table.
    const char* error;
  } cases[] = {
      {job_text(""), "accepted"},
      {job_text(R"(,"eta":{"s":[1,2]})"), "accepted"},
      {job_text("", true), "missing field `error`"},
      {job_text(R"(,"error":null)", true), "invalid type: null, expected a string"},
      {job_text(R"(,"progress":50.5)"), "duplicate field `progress`"},
      {R"({"version":1,"jobs":[{"id":"g-1","progress":50.5}]})",
       "invalid type: floating point `50.5`, expected u64"},
      {R"({"version":1,"jobs":[{"id":"g-1","speed":-1}]})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"version":1,"jobs":[{"id":null}]})", "invalid type: null, expected a string"},
      {R"({"version":1,"jobs":[{"id":"g-1","release":null}]})",
       "invalid type: null, expected struct ReleaseInfo"},
      {R"({"version":1,"jobs":[{"id":"g-1","asset":null}]})",
       "invalid type: null, expected struct ReleaseAsset"},
      {R"({"version":1,"jobs":[{"id":"g-1","createdAt":18446744073709551616}]})",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"version":1,"jobs":[{}]})", "missing field `id`"},
      {R"({"version":1,"jobs":[[]]})", "invalid length 0, expected struct Job with 12 elements"},
      {R"({"version":1,"jobs":[["g-1","g","T",["g",1,"t","n","b","u","p",2,[]],[1,"a",1,"u",null,true],"queued",0,0,0,0,""]]})",
       "invalid length 11, expected struct Job with 12 elements"},
      {R"({"version":1,"jobs":[["g-1","g","T",["g",1,"t","n","b","u","p",2,[]],[1,"a",1,"u",null,true],"queued",0,0,0,0,"",1]]})",
       "accepted"},
      {R"({"version":1,"jobs":[["g-1","g","T",["g",1,"t","n","b","u","p",2,[]],[1,"a",1,"u",null,true],"queued",0,0,0,0,"",1,0]]})",
       "invalid length 13, expected fewer elements in array"},
      {R"({"version":1})", "missing field `jobs`"},
      {R"({"jobs":[]})", "missing field `version`"},
      {R"({"version":1,"jobs":[],"jobs":[]})", "duplicate field `jobs`"},
      {R"({"version":1,"jobs":null})", "invalid type: null, expected a sequence"},
      {R"({"version":null,"jobs":[]})", "invalid type: null, expected u32"},
      {R"({"version":4294967296,"jobs":[]})", "invalid value: integer `4294967296`, expected u32"},
      {R"([1])", "invalid length 1, expected struct Document with 2 elements"},
      {R"([1,[]])", "accepted"},
      {R"([1,[],2])", "invalid length 3, expected fewer elements in array"},
      {"{}", "missing field `version`"},
      {"[]", "invalid length 0, expected struct Document with 2 elements"},
  };
  // Two rows overflow in different ways. 18446744073709551616 is one past the largest u64, so it
  // is read as a floating point number and refused by type. 4294967296 still fits an integer but
  // is one past the largest u32, so it is refused by value.
  for (const auto& c : cases)
    EXPECT_EQ(read_error<DownloadQueueDocument>(c.text), c.error) << c.text;
}

TEST(DownloadQueueDocument, UnknownKeysAreGoneAfterTheNextWrite) {
  const auto doc = read_or_fail<DownloadQueueDocument>(job_text(R"(,"eta":7)"));
  // The reader ignores the unknown key and the document has no place to keep it, so it is lost on
  // writing. The second round trip shows that the output is then stable.
  const auto text = json::write_text(doc, json::Form::pretty).value();
  EXPECT_EQ(text.find("eta"), std::string::npos);
  EXPECT_EQ(json::write_text(read_or_fail<DownloadQueueDocument>(text), json::Form::pretty).value(),
            text);
}

// The jobs are default ones with empty ids. Documents made of them still pass the check, so ids
// are not validated there; check_job_id does that for one job at a time.
DownloadQueueDocument queue_of(std::size_t count) {
  DownloadQueueDocument doc;
  doc.jobs.resize(count);
  return doc;
}

// 100 jobs is the last accepted size and 101 the first refused. An unsupported version gives the
// same message, so a caller cannot tell the two causes apart by the text.
TEST(DownloadQueueChecks, VersionAndJobCount) {
  EXPECT_TRUE(downloads::check_download_queue_document(queue_of(0)));
  EXPECT_TRUE(downloads::check_download_queue_document(queue_of(100)));
  EXPECT_EQ(downloads::check_download_queue_document(queue_of(101)).error(),
            "Unsupported download queue.");
  auto v2 = queue_of(1);
  v2.version = 2;
  EXPECT_EQ(downloads::check_download_queue_document(v2).error(), "Unsupported download queue.");
}

TEST(DownloadQueueChecks, JobIdIsTheGameIdAHyphenAndDigits) {
  // An id is matched against the job's whole game id, not split at its first hyphen, so "a-1-5" is
  // valid for game "a-1". The total length may reach 100 bytes: 98 letters plus "-1" passes and 99
  // letters fails. A matching prefix is not enough, since the game id's own characters count too:
  // "../../x" and "Zelda64" are refused although their ids begin with them. This matters because
  // job ids become part of cache file names.
  struct Case {
    std::string id;
    std::string game_id;
    bool ok;
  } cases[] = {
      {"zelda64-1700000000000", "zelda64", true},
      {"zelda64-0", "zelda64", true},
      {"a-1-5", "a-1", true},
      {std::string(98, 'a') + "-1", std::string(98, 'a'), true},
      {std::string(99, 'a') + "-1", std::string(99, 'a'), false},  // 101 bytes
      {"zelda64-", "zelda64", false},
      {"zelda64", "zelda64", false},
      {"zelda64-12a", "zelda64", false},
      {"zelda64--1", "zelda64", false},
      {"zelda64-+1", "zelda64", false},
      {"other-1", "zelda64", false},
      {"zelda64-1", "zelda6", false},
      {"-1", "", false},
      {"", "", false},
      {"../../x-1", "../../x", false},
      {"zelda64-1/../../evil", "zelda64", false},
      {"Zelda64-1", "Zelda64", false},
      {"zelda64-1\n", "zelda64", false},
      {"zelda64-\xd9\xa1", "zelda64", false},  // a non-ASCII digit
  };
  for (const auto& c : cases) {
    Job job;
    job.id = c.id;
    job.game_id = c.game_id;
    EXPECT_EQ(downloads::is_well_formed_job_id(job), c.ok) << c.id;
    // The yes-or-no test and the version with an error text must agree on every row.
    const auto checked = downloads::check_job_id(job);
    EXPECT_EQ(checked ? std::string("ok") : checked.error(),
              c.ok ? "ok" : "Invalid managed download metadata.")
        << c.id;
  }
  // The number is appended in plain decimal without padding, and 0 still gives one digit, so the
  // result fits the pattern tested above.
  EXPECT_EQ(downloads::make_job_id("zelda64", 1700000000000), "zelda64-1700000000000");
  EXPECT_EQ(downloads::make_job_id("zelda64", 0), "zelda64-0");
}

TEST(DownloadQueueChecks, StatusGroups) {
  using downloads::JobStatus;
  // Paused belongs to none of the three groups: it is not finished, does not wait for its turn and
  // cannot be paused again. Failed counts as finished here. Waiting jobs are a subset of the
  // pausable ones.
  struct Case {
    JobStatus status;
    const char* text;
    bool finished, waiting, pausable;
  } cases[] = {
      {JobStatus::queued, "queued", false, true, true},
      {JobStatus::scheduled, "scheduled", false, true, true},
      {JobStatus::downloading, "downloading", false, false, true},
      {JobStatus::verifying, "verifying", false, false, true},
      {JobStatus::extracting, "extracting", false, false, true},
      {JobStatus::activating, "activating", false, false, true},
      {JobStatus::paused, "paused", false, false, false},
      {JobStatus::failed, "failed", true, false, false},
      {JobStatus::cancelled, "cancelled", true, false, false},
      {JobStatus::complete, "complete", true, false, false},
  };
  for (const auto& c : cases) {
    // Text and enum value must convert both ways, because the queue stores the text.
    EXPECT_EQ(downloads::job_status_text(c.status), c.text);
    EXPECT_EQ(downloads::parse_job_status(c.text), c.status);
    EXPECT_EQ(core::is_finished_download(c.text), c.finished) << c.text;
    EXPECT_EQ(downloads::is_waiting_status(c.text), c.waiting) << c.text;
    EXPECT_EQ(downloads::is_pausable_status(c.text), c.pausable) << c.text;
    // Of the known statuses, exactly the ones pausing would pause are in progress.
    EXPECT_EQ(core::is_download_in_progress(c.text), c.pausable) << c.text;
  }
  // Status texts are case-sensitive, and the groups treat unknown ones differently. "Queued" is
  // not pausable, since that needs a known status, yet it counts as in progress. An empty status
  // is not finished either.
  EXPECT_FALSE(downloads::is_pausable_status("Queued"));
  EXPECT_TRUE(core::is_download_in_progress("Queued"));
  EXPECT_FALSE(core::is_finished_download(""));
}

}  // namespace
