// The download worker against the tests' TLS fake, each figure against its
// peer, interleaved:
// - 1 GiB (64 MiB in a quick run) at full speed against `curl -o` from the
//   same server. Each side flushes its file once: the worker with its
//   fsync before the rename, curl's file with an fsync by `sync FILE`. The
//   worker's round ends where it turns to its own SHA-256 pass over the
//   whole, flushed file (its job's status becomes "verifying"), so the
//   pass is left out;
// - `snapshot` latency (p99 of 500 calls) while a full-speed download runs,
//   against the same calls idle;
// - the 1,024 KiB/s limit held over 10 s (3 s in a quick run), a figure
//   without a peer, its spread the lowest and highest rate of a second.
#include <openssl/evp.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "comparison.hpp"
#include "core/core.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/download_worker.hpp"
#include "releases/release_client.hpp"
#include "runtime/registry.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Store = runtime::SharedStore<runtime::Core>;

constexpr std::uint64_t GIB = 1'073'741'824;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The digest of the generated body, computed the way the server makes it.
std::string generated_digest(std::uint64_t size) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  for (std::uint64_t at = 0; at < size; at += 1 << 20) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, size - at));
    const std::string bytes = test_support::generated_bytes(at, n);
    EVP_DigestUpdate(context, bytes.data(), bytes.size());
  }
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  std::string hex;
  for (unsigned char c : digest) {
    hex.push_back("0123456789abcdef"[c >> 4]);
    hex.push_back("0123456789abcdef"[c & 15]);
  }
  return hex;
}

struct Bench {
  test_support::ScratchFolder scratch;
  test_support::FakeServer server;
  Store store = runtime::make_shared_store(test_support::make_test_core(scratch / "data"));
  downloads::Job job;
  std::string path;

  Bench(std::uint64_t size, bool with_digest) {
    platform::http::Routing r;
    r.connect_to = server.connect_to({"github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
    job = *test_support::reviewed_job(false, "downloading");
    job.asset.size = size;
    job.asset.sha256 = with_digest ? generated_digest(size) : std::string(64, '0');
    job.total = size;
    path = job.asset.url.substr(std::string("https://github.com").size());
    server.route("GET", path, [size](const test_support::RecordedRequest& request) {
      return test_support::Reply::generated_file(request, size);
    });
    auto core = store->lock();
    (*core)->preferences.document.edit().settings.offline = false;
    (*core)->downloads.jobs = {job};
  }

  downloads::DownloadServices services() {
    auto s = downloads::production_download_services();
    s.install = [](const auto&, const auto&, const auto&, const auto&, std::uint64_t) -> Status {
      return {};
    };
    return s;
  }

  void set_limit(std::uint32_t kib) {
    auto core = store->lock();
    (*core)->preferences.document.edit().settings.download_limit_kib = kib;
  }

  // The job as it was queued, before a new run of it.
  void restart_job() {
    auto core = store->lock();
    (*core)->downloads.jobs = {job};
  }

  // Whether the worker has turned to checking the whole file's digest.
  bool verifying() {
    auto core = store->lock();
    return (*(*core)->downloads.jobs)[0].status == "verifying";
  }

  void pause() {
    auto core = store->lock();
    (*core)->downloads.jobs.edit()[0].status = "paused";
  }

  fs::path part() const {
    return scratch / "data" / "downloads" / (job.id + "-" + std::to_string(job.asset.id) + ".part");
  }
};

using bench_support::require;

const std::uint64_t FULL_SPEED_BYTES = bench_support::sized(GIB, GIB / 16);

void full_speed() {
  Bench bench(FULL_SPEED_BYTES, true);
  const std::string curl_file = (bench.scratch / "curl.part").string();
  const std::string curl =
      "curl -s --fail -o " + curl_file + " --cacert " + test_support::test_ca().ca_cert.string() +
      " --connect-to github.com:443:127.0.0.1:" + std::to_string(bench.server.port()) +
      " https://github.com" + bench.path + " && sync " + curl_file;
  bench_support::Comparison comparison(std::to_string(FULL_SPEED_BYTES >> 20) +
                                       " MiB download vs curl -o + fsync");
  // A round is seconds of transfer, flush and check: what an untimed pair
  // first would warm (curl's program, the TLS code, the server's generator)
  // is milliseconds of it, and the pair would cost half a minute.
  comparison.warm_up = false;
  bench_support::compare(
      comparison,
      [&] {
        fs::remove(bench.part());
        bench.restart_job();
        std::atomic<bool> ended{false};
        std::optional<double> whole;  // seconds to the turn to the digest's check
        const auto start = Clock::now();
        std::thread watch([&] {
          while (!ended && !whole) {
            if (bench.verifying()) whole = seconds_since(start);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        });
        auto result = downloads::run_download_job(bench.store, bench.job, bench.services());
        ended = true;
        watch.join();
        require(bool(result), result ? "" : result.error());
        require(whole.has_value(), "the download was never checked");
        return *whole;
      },
      [&] {
        fs::remove(curl_file);
        return bench_support::seconds_of(
            [&] { require(bench_support::shell(curl), "curl failed"); });
      });
}

void limited() {
  Bench bench(GIB, false);
  bench.set_limit(1024);
  std::thread worker(
      [&] { (void)downloads::run_download_job(bench.store, bench.job, bench.services()); });
  // The window opens with the first bytes: measure from there.
  while (!fs::exists(bench.part()) || fs::file_size(bench.part()) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  const auto first = fs::file_size(bench.part());
  // The rate of each second on the way, for the spread.
  std::vector<double> per_second;
  auto last = first;
  auto last_at = start;
  for (int second = 1; second <= bench_support::sized(10, 3); ++second) {
    std::this_thread::sleep_until(start + std::chrono::seconds(second));
    const auto now = fs::file_size(bench.part());
    const auto at = Clock::now();
    per_second.push_back(static_cast<double>(now - last) / 1024 /
                         std::chrono::duration<double>(at - last_at).count());
    last = now;
    last_at = at;
  }
  const auto bytes = last - first;
  const double elapsed = std::chrono::duration<double>(last_at - start).count();
  bench.pause();
  worker.join();
  const double rate = static_cast<double>(bytes) / 1024 / elapsed;
  const auto [low, high] = std::minmax_element(per_second.begin(), per_second.end());
  char text[32], off[32], spread[48];
  std::snprintf(text, sizeof text, "%.1f KiB/s", rate);
  std::snprintf(off, sizeof off, "%+.2f %%", 100 * (rate - 1024) / 1024);
  std::snprintf(spread, sizeof spread, "%.0f-%.0f KiB/s", *low, *high);
  bench_support::report_figure(
      "1,024 KiB/s limit over " + std::to_string(int(elapsed + 0.5)) + " s (" + off + ")", text,
      spread, "none", std::nullopt);
}

double p99(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() * 99 / 100];
}

// The p99 of `count` snapshot calls, in seconds.
double snapshot_p99(Bench& bench, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    auto text = app::snapshot(*bench.store, false);
    require(bool(text), text ? "" : text.error());
    out.push_back(seconds_since(start));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return p99(out);
}

void snapshot_during_download() {
  constexpr int CALLS = 500;
  Bench idle(GIB, false);
  bench_support::Comparison comparison("snapshot p99 during a full-speed download vs idle");
  comparison.min_seconds = 0;  // a round's figure is a latency, not its length
  bench_support::compare(
      comparison,
      [] {
        Bench bench(GIB, false);
        std::thread worker(
            [&] { (void)downloads::run_download_job(bench.store, bench.job, bench.services()); });
        while (!fs::exists(bench.part())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double busy = snapshot_p99(bench, CALLS);
        bench.pause();
        worker.join();
        return busy;
      },
      [&] { return snapshot_p99(idle, CALLS); });
}

}  // namespace

int main() {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("download bench", [] {
    full_speed();
    snapshot_during_download();
    limited();
  });
}
