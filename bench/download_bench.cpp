// The download worker against the tests' TLS fake, each figure beside its
// comparison from the same run:
// - 1 GiB at full speed against `curl -o` from the same server, each file
//   flushed to the disk once (curl's by `sync FILE`); the worker's own
//   SHA-256 pass over the file is timed apart and taken out;
// - the 1,024 KiB/s limit held over 10 s;
// - `snapshot` latency (p99) while a full-speed download runs, against idle.
#include <openssl/evp.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/snapshot.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/download_worker.hpp"
#include "library/executable_inspection.hpp"
#include "releases/release_client.hpp"
#include "core/core.hpp"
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

  void pause() {
    auto core = store->lock();
    (*core)->downloads.jobs.edit()[0].status = "paused";
  }

  fs::path part() const {
    return scratch / "data" / "downloads" / (job.id + "-" + std::to_string(job.asset.id) + ".part");
  }
};

void run(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status != 0) throw std::runtime_error("failed: " + command);
}

void full_speed() {
  Bench bench(GIB, true);
  const std::string curl_file = (bench.scratch / "curl.part").string();
  const std::string curl = "curl -s --fail -o " + curl_file + " --cacert " +
                           test_support::test_ca().ca_cert.string() + " --connect-to github.com:443:127.0.0.1:" +
                           std::to_string(bench.server.port()) + " https://github.com" + bench.path +
                           " && sync " + curl_file;
  // Alternate the two so that neither gets the warmer machine.
  std::vector<double> ours, theirs, hashing;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    run(curl);
    theirs.push_back(seconds_since(start));
    fs::remove(curl_file);

    fs::remove(bench.part());
    start = Clock::now();
    auto result = downloads::run_download_job(bench.store, bench.job, bench.services());
    const double total = seconds_since(start);
    if (!result) throw std::runtime_error(result.error());
    start = Clock::now();
    (void)library::hash_file_sha256(bench.part());
    hashing.push_back(seconds_since(start));
    ours.push_back(total - hashing.back());
  }
  const double best_ours = *std::min_element(ours.begin(), ours.end());
  const double best_theirs = *std::min_element(theirs.begin(), theirs.end());
  std::printf("1 GiB download: worker %.2f s (%.0f MiB/s; its SHA-256 pass %.2f s apart), "
              "curl -o + sync %.2f s (%.0f MiB/s): %.1f %% of curl's throughput\n",
              best_ours, 1024 / best_ours, *std::min_element(hashing.begin(), hashing.end()),
              best_theirs, 1024 / best_theirs, 100 * best_theirs / best_ours);
}

void limited() {
  Bench bench(GIB, false);
  bench.set_limit(1024);
  std::thread worker([&] { (void)downloads::run_download_job(bench.store, bench.job, bench.services()); });
  // The window opens with the first bytes: measure from there.
  while (!fs::exists(bench.part()) || fs::file_size(bench.part()) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  const auto first = fs::file_size(bench.part());
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const auto bytes = fs::file_size(bench.part()) - first;
  const double elapsed = seconds_since(start);
  bench.pause();
  worker.join();
  const double rate = static_cast<double>(bytes) / 1024 / elapsed;
  std::printf("limit 1,024 KiB/s over %.1f s: %.1f KiB/s (%+.2f %%)\n", elapsed, rate,
              100 * (rate - 1024) / 1024);
}

double p99(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() * 99 / 100];
}

std::vector<double> snapshot_samples(Bench& bench, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    auto text = app::snapshot(*bench.store, false);
    if (!text) throw std::runtime_error(text.error());
    out.push_back(seconds_since(start) * 1e6);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return out;
}

void snapshot_during_download() {
  Bench bench(GIB, false);
  const double idle = p99(snapshot_samples(bench, 3000));
  std::atomic<bool> done = false;
  std::thread worker([&] {
    (void)downloads::run_download_job(bench.store, bench.job, bench.services());
    done = true;
  });
  while (!fs::exists(bench.part())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double busy = p99(snapshot_samples(bench, 3000));
  const bool finished_early = done;
  bench.pause();
  worker.join();
  std::printf("snapshot p99: idle %.0f us, during a full-speed download %.0f us: %.2f x idle%s\n",
              idle, busy, busy / idle, finished_early ? " (the download ended before the samples did)" : "");
}

}  // namespace

int main() {
  try {
    full_speed();
    limited();
    snapshot_during_download();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "download bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
