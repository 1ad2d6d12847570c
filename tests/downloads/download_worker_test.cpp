// The download worker against the TLS fake playing github.com and both
// asset hosts: resume rules, size and digest checks, redirects, the cache's
// links, the bandwidth limit on a fake clock and the periodic save.
#include "downloads/download_worker.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <mutex>

#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue.hpp"
#include "releases/release_client.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/no_route_out.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using downloads::Job;
using test_support::generated_bytes;
using test_support::RecordedRequest;
using test_support::Reply;

// All three names lead to the same fake server, so a redirect from one host to another stays
// inside the test.
const std::vector<std::string> kHosts = {"github.com", "objects.githubusercontent.com",
                                         "release-assets.githubusercontent.com"};

std::string path_of(const std::string& url) {
  return url.substr(std::string("https://github.com").size());
}

// Runs one job directly through the worker, without a scheduler. A test chooses the package, what
// the server answers and what already lies in the cache, then calls run() and checks the result,
// the Range headers sent, the partial file and what reached the installer.
class DownloadWorker : public ::testing::Test, public test_support::QueueCore {
 protected:
  DownloadWorker() {
    trust_test_ca(true);
    job = *test_support::reviewed_job(false, "downloading");
    set_package(generated_bytes(0, 1000));
  }
  ~DownloadWorker() override { platform::http::set_routing(test_support::no_route_out()); }

  // With false the names still lead to the fake server but its certificate authority is unknown,
  // so the connection fails in the TLS handshake.
  void trust_test_ca(bool trusted) {
    platform::http::Routing r;
    r.connect_to = server.connect_to(kHosts);
    if (trusted) r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
  }

  // Keeps three things in step: the bytes served, the fixture's job and the copy in the core's
  // queue. The queue is filled last so that it gets the job as it stands after the package was set
  // up.
  void set_package(std::string bytes) {
    body = std::move(bytes);
    test_support::serve_package(job, body);
    with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  }
  Job live_job() { return jobs().at(0); }

  fs::path cache() const { return scratch / "data" / "downloads"; }
  // The name joins job id and asset id, so partial files of different assets of one job do not
  // mix.
  fs::path part() const {
    return cache() / (job.id + "-" + std::to_string(job.asset.id) + ".part");
  }
  void write_partial(std::string_view bytes) {
    fs::create_directories(cache());
    test_support::write_file(part(), bytes);
  }

  void serve(test_support::FakeServer::Handler handler) {
    server.route("GET", path_of(job.asset.url), std::move(handler));
  }
  // One entry per request in order of arrival, empty where no Range header was sent. Comparing the
  // whole list therefore checks the number of requests as well.
  std::vector<std::optional<std::string>> ranges() const {
    std::vector<std::optional<std::string>> out;
    for (const auto& r : server.requests()) out.push_back(r.header("Range"));
    return out;
  }

  downloads::DownloadServices services() {
    return downloads::DownloadServices{
        .clock = clock,
        .zone = utc,
        .sleep =
            [this](std::chrono::nanoseconds d) {
              // Recorded before the hook runs, so sleeps.size() inside a hook counts the current
              // sleep.
              sleeps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d));
              clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(d));
              if (on_sleep) on_sleep();
            },
        .build_client =
            [this] {
              // The timeout is read when the client is built, so a test may set it at any point
              // before run().
              return releases::build_release_client(releases::ReleaseUse::download,
                                                    request_timeout);
            },
        .install = [this](const auto&, const Job& j, const fs::path& data_folder,
                          const std::vector<fs::path>& files, std::uint64_t total) -> Status {
          // Records the call and reports success without touching the job or the files, which
          // leaves the partial file in place for the checks.
          installed.push_back({j.id, data_folder, files, total});
          return {};
        },
    };
  }

  // Passes the fixture's job and not the queue's copy, so a test can change the digest in job
  // without storing it in the core.
  Status run() { return downloads::run_download_job(store, job, services()); }

  struct Installed {
    std::string job_id;
    fs::path data_folder;
    std::vector<fs::path> files;
    std::uint64_t total;
  };

  test_support::FakeServer server;
  test_support::FakeClock clock;
  test_support::FixedOffsetTimeZone utc{std::chrono::minutes(0)};
  std::optional<std::chrono::milliseconds> request_timeout;
  std::vector<std::chrono::milliseconds> sleeps;
  std::function<void()> on_sleep;
  std::vector<Installed> installed;
  Job job;
  std::string body;
};

// Builds a 206 whatever the request asked for. Without a range the Content-Range header is left
// out, which is one of the faulty replies tested.
Reply partial_reply(std::string bytes, std::optional<std::string> range) {
  Reply r;
  r.status = 206;
  r.content_type = "application/octet-stream";
  r.body = std::move(bytes);
  if (range) r.headers.emplace_back("Content-Range", *range);
  return r;
}

TEST_F(DownloadWorker, ResumeRepliesAndBodies) {
  const std::string full = body;
  struct Case {
    const char* name;
    std::string partial;
    std::function<Reply(const RecordedRequest&)> reply;
    const char* result;  // null: installed
    // The Range header expected on the single request, empty when the download starts from
    // nothing.
    std::optional<std::string> range;
    std::string file;
  };
  // Bytes 100 to 999, the 900 that are missing after a partial file of 100.
  const auto tail = full.substr(100);
  // One reply has 1005 bytes and the other 600, against a declared size of 1000. The long one
  // leaves an empty file, since its bytes cannot be the package; the short one keeps its 600 for a
  // later resume.
  Reply long_body = Reply::json(full + "extra");
  Reply short_body = Reply::json(full.substr(0, 600));
  // A resumed reply must begin where the partial file ends and name the declared total, here 100
  // and 1000. If it does not, the 100 bytes stay as they were. A 200 carries the whole package, so
  // it replaces the partial file instead of being added to it. A 206 is refused when no range was
  // asked for.
  const Case cases[] = {
      {"206 appends", full.substr(0, 100),
       [&](const auto&) { return partial_reply(tail, "bytes 100-999/1000"); }, nullptr,
       "bytes=100-", full},
      {"206 from 0", full.substr(0, 100),
       [&](const auto&) { return partial_reply(full, "bytes 0-999/1000"); },
       "Invalid download resume range.", "bytes=100-", full.substr(0, 100)},
      {"206 wrong total", full.substr(0, 100),
       [&](const auto&) { return partial_reply(tail, "bytes 100-999/1001"); },
       "Invalid download resume range.", "bytes=100-", full.substr(0, 100)},
      {"206 without a range", full.substr(0, 100),
       [&](const auto&) { return partial_reply(tail, std::nullopt); },
       "Invalid download resume range.", "bytes=100-", full.substr(0, 100)},
      {"200 to a range", full.substr(0, 100), [&](const auto&) { return Reply::json(full); },
       nullptr, "bytes=100-", full},
      {"206 from nothing", "", [&](const auto&) { return partial_reply(full, "bytes 0-999/1000"); },
       "Download server returned HTTP 206.", std::nullopt, "<none>"},
      {"404", "", [&](const auto&) { return Reply::json("Not Found", 404); },
       "Download server returned HTTP 404.", std::nullopt, "<none>"},
      {"long body", "", [&](const auto&) { return long_body; },
       "Download exceeds its declared size.", std::nullopt, ""},
      {"short body", "", [&](const auto&) { return short_body; },
       "The download is incomplete. Retry to resume.", std::nullopt, full.substr(0, 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache());
    // An empty string means no partial file at all, not a file of length 0.
    if (!c.partial.empty()) write_partial(c.partial);
    server.clear_requests();
    installed.clear();
    server.route("GET", path_of(job.asset.url), c.reply);
    const auto result = run();
    if (c.result) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.result);
      EXPECT_TRUE(installed.empty());
    } else {
      EXPECT_TRUE(result) << result.error();
      ASSERT_EQ(installed.size(), 1u);
      // The installer gets the partial file under its own name; nothing is renamed after the
      // download.
      EXPECT_EQ(installed[0].files, std::vector<fs::path>{part()});
      // The total is the size of the whole package, also when only the last 900 bytes were
      // fetched.
      EXPECT_EQ(installed[0].total, 1000u);
    }
    EXPECT_EQ(ranges(), std::vector<std::optional<std::string>>{c.range});
    EXPECT_EQ(test_support::read_file(part()), c.file);
    server.clear_routes();
  }
}

TEST_F(DownloadWorker, AShortBodyIsResumedAndAResetKeepsWhatArrived) {
  const std::string full = generated_bytes(0, 300'000);
  set_package(full);
  int calls = 0;
  serve([&](const RecordedRequest& request) {
    ++calls;
    // Only the first reply is cut off; the next one honours the Range header and sends the rest.
    if (calls == 1) {
      Reply cut = Reply::json(full);
      cut.content_type = "application/octet-stream";
      cut.close_after = 200'000;  // the connection drops in mid-body
      return cut;
    }
    return Reply::file(request, full);
  });
  const auto first = run();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Download interrupted. Retry to resume.");
  // How much of the 200,000 bytes reaches the file depends on timing. The test takes the size as
  // it finds it and asks only that it is above zero and that the bytes are a true beginning of the
  // package.
  const auto kept = fs::file_size(part());
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(test_support::read_file(part()), full.substr(0, kept));

  EXPECT_TRUE(run());
  EXPECT_EQ(ranges().back(), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(test_support::read_file(part()), full);
}

TEST_F(DownloadWorker, PartialFilesOfTheItemsSizeAndOneByteMore) {
  serve([&](const RecordedRequest& request) { return Reply::file(request, body); });
  // All 1000 bytes are there, so nothing is left to ask for and only the digest check remains.
  write_partial(body);
  EXPECT_TRUE(run());
  EXPECT_TRUE(server.requests().empty()) << "a whole file is only verified";

  // 1001 bytes cannot be the start of a package of 1000, so the file is dropped and the request
  // goes out without a Range.
  write_partial(body + "x");
  EXPECT_TRUE(run());
  EXPECT_EQ(ranges(), std::vector<std::optional<std::string>>{std::nullopt});
  EXPECT_EQ(test_support::read_file(part()), body);

  // A digest that does not match deletes the file; an upper-case digest is the same digest.
  for (auto& c : *job.asset.sha256) c = static_cast<char>(std::toupper(c));
  EXPECT_TRUE(run());
  // 64 hexadecimal digits are a well-formed digest, so the run fails on the comparison and not on
  // the form. The whole file is still there from the run before and is checked as it stands.
  job.asset.sha256 = std::string(64, 'a');
  const auto wrong = run();
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "SHA-256 mismatch. Package rejected; retry for a fresh download.");
  // If the rejected file stayed, each retry would find it complete and fail on the same digest
  // again.
  EXPECT_FALSE(fs::exists(part()));
}

TEST_F(DownloadWorker, RedirectsKeepTheRangeOnlyToAssetHosts) {
  const std::string asset_path = "/github-production-release-asset/1/package";
  write_partial(body.substr(0, 100));
  serve([&](const auto&) {
    return Reply::redirect("https://objects.githubusercontent.com" + asset_path);
  });
  // The same server answers for the asset host, so this second path is where the redirect ends.
  server.route("GET", asset_path,
               [&](const RecordedRequest& request) { return Reply::file(request, body); });
  EXPECT_TRUE(run());
  // Two requests, one before and one after the redirect. If the second lost its Range, the server
  // would send the package from byte 0.
  EXPECT_EQ(ranges(), (std::vector<std::optional<std::string>>{"bytes=100-", "bytes=100-"}));
  EXPECT_EQ(test_support::read_file(part()), body);
}

TEST_F(DownloadWorker, ConnectionFailures) {
  const std::string refused = "The download connection failed. Retry to resume.";
  // example.com is not among the hosts a download may be redirected to. The one request counted
  // below is the first hop; the redirect is not followed.
  serve([&](const auto&) { return Reply::redirect("https://example.com/package.zip"); });
  auto foreign = run();
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), refused);
  EXPECT_EQ(server.requests().size(), 1u);

  // A failed handshake gives the same text as a refused redirect, so the message does not tell the
  // two apart.
  trust_test_ca(false);
  auto untrusted = run();
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error(), refused);
}

TEST_F(DownloadWorker, TheOlderPartialNameIsTakenOverUnlessItIsALink) {
  serve([&](const RecordedRequest& request) { return Reply::file(request, body); });
  fs::create_directories(cache());
  // This older name lacks the asset id that part() includes.
  const fs::path older = cache() / (job.id + ".part");
  test_support::write_file(older, body.substr(0, 400));
  EXPECT_TRUE(run());
  EXPECT_EQ(ranges(), std::vector<std::optional<std::string>>{"bytes=400-"});
  // The 400 bytes moved to the new name, so the next run cannot take them over a second time.
  EXPECT_FALSE(fs::exists(older));

  // Without this the finished file would be found complete, and the run would never look at the
  // older name.
  fs::remove(part());
  server.clear_requests();
  test_support::write_file(scratch / "elsewhere.part", body.substr(0, 400));
  fs::create_symlink(scratch / "elsewhere.part", older);
  EXPECT_TRUE(run());
  // No Range means that the 400 bytes behind the link were not used. The link itself is left where
  // it is.
  EXPECT_EQ(ranges(), std::vector<std::optional<std::string>>{std::nullopt});
  EXPECT_TRUE(fs::is_symlink(older));
}

TEST_F(DownloadWorker, LinkedCacheFolderOrPartialFile) {
  test_support::write_file(scratch / "elsewhere.part", body.substr(0, 10));
  fs::create_directories(cache());
  // The target is an ordinary file of 10 bytes that could be resumed, so being a link is the one
  // reason to refuse it.
  fs::create_symlink(scratch / "elsewhere.part", part());
  auto linked_file = run();
  ASSERT_FALSE(linked_file);
  EXPECT_EQ(linked_file.error(), "A partial download cannot be a link.");

  // Removes the link together with the folder but not the file it points to.
  fs::remove_all(cache());
  fs::create_directories(scratch / "other");
  fs::create_directory_symlink(scratch / "other", cache());
  auto linked_folder = run();
  ASSERT_FALSE(linked_folder);
  EXPECT_EQ(linked_folder.error(), "The download cache cannot be a link.");
  // Holds for both runs: the links are found before a request is sent.
  EXPECT_TRUE(server.requests().empty());
}

// A second name for the partial file, or a FIFO in its place, would let the
// download write into (or empty) a file outside the cache, or hang the
// scheduler's thread on the open.
TEST_F(DownloadWorker, APlantedPartialFileIsNeverWritten) {
  serve([&](const RecordedRequest& request) { return Reply::file(request, body); });
  const fs::path elsewhere = scratch / "elsewhere.bin";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "hard link");
    // Clears the planted file of the round before. For the hard link this removes one name, and
    // the bytes stay reachable through elsewhere.
    fs::remove_all(cache());
    fs::create_directories(cache());
    if (fifo) {
      ASSERT_EQ(::mkfifo(part().c_str(), 0600), 0);
    } else {
      test_support::write_file(elsewhere, body.substr(0, 10));
      fs::create_hard_link(elsewhere, part());
    }
    auto planted = run();
    ASSERT_FALSE(planted);
    EXPECT_EQ(planted.error(), "Could not write the download cache.");
  }
  // Checked after both rounds. The FIFO round does not write this file again, so the 10 bytes show
  // that the hard-link round left it alone.
  EXPECT_EQ(test_support::read_file(elsewhere), body.substr(0, 10));
}

TEST_F(DownloadWorker, ACacheThatCannotBeMadeOrAFullDisk) {
  serve([&](const RecordedRequest& request) { return Reply::file(request, body); });
  // A regular file already has the folder's name, so the folder cannot be created.
  test_support::write_file(cache(), "a file where the folder goes");
  auto no_folder = run();
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "Could not create the download cache.");
  EXPECT_TRUE(server.requests().empty());

  // A file-size limit fails the write as a full disk does.
  fs::remove(cache());
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the worker can report.
  const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  struct rlimit small = old;
  // Below the package's 1000 bytes, so the write stops part of the way.
  small.rlim_cur = 400;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto full_disk = run();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and signal handling belong to the whole process. Both are put back before the first
  // assertion, because a failed ASSERT leaves the test at once.
  std::signal(SIGXFSZ, old_signal);
  ASSERT_FALSE(full_disk);
  EXPECT_EQ(full_disk.error(), "Could not write the download. Check free disk space.");
  EXPECT_EQ(test_support::read_file(part()), body.substr(0, 400)) << "what was written stays";
}

TEST_F(DownloadWorker, TheRequestBoundEndsAConnectionAndTheRunGoesOn) {
  const std::string full = generated_bytes(0, 200'000);
  set_package(full);
  // Long enough for a handshake and a first piece on a busy machine; the whole trickle takes
  // two and a half bounds, so the bound ends at least one connection that delivered bytes.
  request_timeout = std::chrono::seconds(2);
  serve([&](const RecordedRequest& request) {
    Reply r = Reply::file(request, full);
    // 200,000 bytes in pieces of 20,000 are ten pieces, and at 500 ms each they take about five
    // seconds. These are real seconds, since the fake clock does not drive the server.
    r.trickle_bytes = 20'000;
    r.trickle_pause = std::chrono::milliseconds(500);
    return r;
  });
  EXPECT_TRUE(run());
  const auto sent = ranges();
  // A single run() sent these requests: a connection that brought bytes before its bound is
  // followed by another one that resumes.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::nullopt);
  EXPECT_TRUE(sent[1] && sent[1]->starts_with("bytes=")) << sent[1].value_or("none");
  EXPECT_EQ(test_support::read_file(part()), full);

  // A connection that the bound ends before any byte arrived.
  fs::remove(part());
  server.clear_routes();
  serve([&](const auto&) {
    Reply r = Reply::json(full);
    // Four seconds of silence against a bound of two, so no byte of the body arrives. Without
    // progress the run ends with an error instead of connecting again and again.
    r.stall_after_headers = std::chrono::seconds(4);
    return r;
  });
  auto stalled = run();
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error(), "Download interrupted. Retry to resume.");
}

TEST_F(DownloadWorker, TheLimitWaitsInStepsOfAtMost100Ms) {
  // Exactly 64 KiB, so at 100 KiB/s the transfer takes 640 ms: six sleeps of 100 ms and one of 40
  // ms.
  const std::string full = generated_bytes(0, 65'536);
  set_package(full);
  serve([&](const RecordedRequest& request) { return Reply::file(request, full); });
  const auto limit = [&](std::uint32_t kib) {
    with([&](runtime::Core& core) {
      core.preferences.document.edit().settings.download_limit_kib = kib;
    });
  };
  using ms = std::chrono::milliseconds;
  struct Case {
    const char* name;
    // Empty keeps the first limit, and 0 takes the limit away.
    std::optional<std::uint32_t> after_two;  // the limit set after the second sleep
    std::vector<ms> sleeps;
  };
  // In the last two rows the limit changes during the second sleep, so the first two entries still
  // belong to the old rate. With short steps the worker notices a new limit within 100 ms instead
  // of sleeping out the full wait.
  const Case cases[] = {
      {"held", std::nullopt, {ms(100), ms(100), ms(100), ms(100), ms(100), ms(100), ms(40)}},
      {"lifted", 0, {ms(100), ms(100)}},
      // 65,536 bytes at 200 KiB/s from the change on: 320 ms more.
      {"changed", 200, {ms(100), ms(100), ms(100), ms(100), ms(100), ms(20)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache());
    // Set anew for each row, because the row before may have left another limit in the core.
    limit(100);
    sleeps.clear();
    std::vector<std::uint64_t> shown;
    on_sleep = [&] {
      shown.push_back(live_job().speed);
      // True at one sleep only, the second, so the limit is changed once. It takes the core, which
      // the worker must have released before sleeping.
      if (sleeps.size() == 2 && c.after_two) limit(*c.after_two);
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(sleeps, c.sleeps);
    // 100 KiB/s is 100 * 1024 = 102,400 bytes per second.
    EXPECT_EQ(shown.front(), 102'400u) << "the speed shown while waiting is the limit";
  }
}

TEST_F(DownloadWorker, TheQueueIsSavedEveryTwoSecondsNotAtEachReport) {
  // Five pieces of 64 KiB, which take five seconds at 64 KiB/s and so run well past the first
  // save.
  const std::string full = generated_bytes(0, 5 * 65'536);
  set_package(full);
  serve([&](const RecordedRequest& request) { return Reply::file(request, full); });
  with([](runtime::Core& core) {
    core.preferences.document.edit().settings.download_limit_kib = 64;
  });
  const fs::path file = scratch / "data" / "downloads-v1.json";
  std::vector<std::string> seen;  // the stored `downloaded` at each sleep
  // Reads the file and not the core, because the count in memory may be ahead of what was saved.
  on_sleep = [&] {
    auto document = documents::load_local_document<downloads::DownloadQueueDocument>(
        file, downloads::MAX_DOWNLOADS_FILE_BYTES);
    seen.push_back(document ? std::to_string(document->jobs.at(0).downloaded) : "none");
  };
  EXPECT_TRUE(run());
  // 64 KiB at 64 KiB/s: ten sleeps per second of transfer.
  ASSERT_GE(seen.size(), 30u);
  // The hook runs after the clock has moved, so entry 19 is taken at 20 * 100 = 2,000 ms, before
  // the worker can act on that time. The first save follows and is seen from entry 20 on.
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(seen[i], "none") << i;
  // Two seconds at 64 KiB/s are two pieces, 131,072 bytes.
  EXPECT_EQ(seen[20], std::to_string(2 * 65'536));
}

}  // namespace
