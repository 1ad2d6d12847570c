/*
 * Checks the validation of single download jobs and the restoring of a stored queue that runs this
 * validation on its jobs. The first test edits copies of one reviewed job and compares the
 * validator's answer with a table. The restore tests save a document in a temporary data folder,
 * read it back through the restore call and look at the jobs or the error text. Some faults cost
 * one job its status while others refuse the whole queue, and the tests keep these two outcomes
 * apart.
 */
#include "downloads/download_queue_restore.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "catalogue/installer_registry.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_job_validation.hpp"
#include "releases/release_cache.hpp"
#include "support/core_fixtures.hpp"
#include "support/download_fixtures.hpp"

namespace {

using test_support::reviewed_job;

TEST(ValidateDownloadJob, ReviewedJobsPassAndEachBrokenFieldGivesItsText) {
  auto base = reviewed_job(false);
  ASSERT_TRUE(base);
  EXPECT_TRUE(downloads::validate_download_job(*base));
  struct Case {
    const char* name;
    std::function<void(downloads::Job&)> edit;
    // Null means the edited job must still pass; otherwise the exact error text.
    const char* expected;
  };
  // The size rows stand on both sides of the bound: 1,073,741,824 is 1024 * 1024 * 1024 and
  // passes, one byte more fails, and so does 0. The last two rows expect texts of their own, so
  // they also show which check answered.
  const Case cases[] = {
      {"upper-case digest",
       [](auto& j) {
         // Digits go through toupper unchanged and a to f become capitals, so the digest keeps its
         // value and the job must pass.
         for (auto& c : *j.asset.sha256) c = static_cast<char>(std::toupper(c));
       },
       nullptr},
      {"size 0", [](auto& j) { j.asset.size = 0; }, "Invalid managed download metadata."},
      {"size over 1 GiB", [](auto& j) { j.asset.size = 1'073'741'825; },
       "Invalid managed download metadata."},
      {"size exactly 1 GiB", [](auto& j) { j.asset.size = 1'073'741'824; }, nullptr},
      {"no digest", [](auto& j) { j.asset.sha256.reset(); }, "Invalid managed download metadata."},
      {"not managed", [](auto& j) { j.asset.managed = false; },
       "Invalid managed download metadata."},
      {"id with upper case", [](auto& j) { j.id[0] = 'X'; }, "Invalid managed download metadata."},
      {"foreign download host",
       [](auto& j) { j.asset.url = "https://example.com/o/r/releases/download/v1/a.zip"; },
       "Invalid managed download metadata."},
      {"release of another game", [](auto& j) { j.release.game_id = "openmw-x"; },
       "Invalid managed download metadata."},
      {"unexpected dependency", [](auto& j) { j.asset.dependency = catalogue::Dependency{}; },
       "The package dependency does not match the reviewed recipe."},
      {"unknown game", [](auto& j) { j.game_id = "no-such-game"; },
       "Unknown PC catalogue project."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for every row keeps one row's damage out of the next.
    auto job = *base;
    c.edit(job);
    const auto result = downloads::validate_download_job(job);
    if (c.expected == nullptr) {
      EXPECT_TRUE(result) << result.error();
    } else {
      // ASSERT rather than EXPECT, because the next line reads error(), which a passing result
      // does not have.
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST(RestoreDownloadQueue, JobsUnderWayComeBackPausedInvalidOnesFailedAndCraftedIdsAreRefused) {
  auto job = reviewed_job(false);
  ASSERT_TRUE(job);
  test_support::DataFolderFixture folder;
  const auto path = folder / "downloads-v1.json";
  downloads::DownloadQueueDocument document;
  document.jobs = {*job};
  document.jobs.push_back(*job);
  document.jobs.back().id = downloads::make_job_id(job->game_id, 1);
  document.jobs.back().status = "cancelled";
  document.jobs.back().error = "kept";
  // Jobs the registry no longer accepts (here: a digest gone) do not block
  // start-up: an unfinished one fails with the check's text, a finished one
  // keeps its status and text.
  for (const char* status : {"paused", "complete"}) {
    document.jobs.push_back(*job);
    // size() is read after the push_back, so the two jobs get the numbers 3 and 4 and do not share
    // the 1 used above.
    document.jobs.back().id = downloads::make_job_id(job->game_id, document.jobs.size());
    document.jobs.back().status = status;
    document.jobs.back().error = "earlier";
    document.jobs.back().asset.sha256.reset();
  }
  ASSERT_TRUE(documents::save_local_document(path, document, downloads::MAX_DOWNLOADS_FILE_BYTES));
  auto queue = downloads::restore_download_queue(path, downloads::validate_download_job);
  ASSERT_TRUE(queue) << queue.error();
  // All four jobs survive, the two without a digest included, and the indexes below follow the
  // order in which they were written.
  ASSERT_EQ(queue->jobs.size(), 4u);
  EXPECT_EQ(queue->jobs[0].status, "paused");
  EXPECT_EQ(queue->jobs[0].error, "Paused when the app closed. Resume when ready.");
  EXPECT_EQ(queue->jobs[1].status, "cancelled");
  EXPECT_EQ(queue->jobs[1].error, "kept");
  EXPECT_EQ(queue->jobs[2].status, "failed");
  EXPECT_EQ(queue->jobs[2].error, "Invalid managed download metadata.");
  EXPECT_EQ(queue->jobs[3].status, "complete");
  EXPECT_EQ(queue->jobs[3].error, "earlier");
  for (const auto& j : queue->jobs) EXPECT_EQ(j.speed, 0u);

  // An id that is well formed but not "<game id>-<digits>" never comes back.
  document.jobs[0].id = job->game_id + "-x1";
  // This id makes the whole restore fail, whereas the missing digest above only changed the status
  // of its own job.
  ASSERT_TRUE(documents::save_local_document(path, document, downloads::MAX_DOWNLOADS_FILE_BYTES));
  auto crafted = downloads::restore_download_queue(path, downloads::validate_download_job);
  ASSERT_FALSE(crafted);
  EXPECT_EQ(crafted.error(), "Invalid managed download metadata.");
}

TEST(RestoreDownloadQueue, VersionAndCountLimits) {
  test_support::DataFolderFixture folder;
  const auto path = folder / "downloads-v1.json";
  auto job = reviewed_job(false);
  ASSERT_TRUE(job);
  // One count on the limit and one just over it: 100 jobs are accepted, 101 are refused.
  for (std::size_t count : {100u, 101u}) {
    downloads::DownloadQueueDocument document;
    for (std::size_t i = 0; i < count; ++i) {
      document.jobs.push_back(*job);
      // The index goes into the id, so the jobs differ and their number is what separates the two
      // rounds.
      document.jobs.back().id = downloads::make_job_id(job->game_id, i);
      document.jobs.back().status = "failed";
    }
    ASSERT_TRUE(
        documents::save_local_document(path, document, downloads::MAX_DOWNLOADS_FILE_BYTES));
    auto queue = downloads::restore_download_queue(path, downloads::validate_download_job);
    if (count == 100) {
      EXPECT_TRUE(queue) << queue.error();
    } else {
      ASSERT_FALSE(queue);
      EXPECT_EQ(queue.error(), "Unsupported download queue.");
    }
  }
  // Raw JSON sets the version to 2 directly. The job list is empty, so the count limit cannot be
  // the reason for the refusal, though the text is the same.
  folder.write("downloads-v1.json", R"({"version":2,"jobs":[]})");
  EXPECT_EQ(downloads::restore_download_queue(path, downloads::validate_download_job).error(),
            "Unsupported download queue.");
}

}  // namespace
