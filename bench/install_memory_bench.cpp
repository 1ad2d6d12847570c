// The host's memory for many installed files, figures without a peer (a
// memory size does not wander as a time does; each figure is the median of
// three runs, each in a fresh process, with their spread):
// - a whole install of a 40,000-file package (4,000 in a quick run)
//   through `queue_install`, the release check before it and one snapshot
//   after it, against the same launcher process just before: the resident
//   size it keeps once the install is done (bound: at most 8 MiB) and the
//   peak on the way. The process first installs a three-file release of
//   the same game, so libcurl, TLS and the catalogue are warm as in a
//   running launcher, and hands its free heap back before the install; the
//   fake GitHub runs in a process of its own, so what it holds to serve
//   the package is not counted;
// - start-up with a library of 120,000 installed-file records (one game,
//   40,000 files in each of three versions) against the same library
//   without file lists: the resident size loading adds.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/load_core_documents.hpp"
#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "comparison.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_scheduler.hpp"
#include "downloads/download_worker.hpp"
#include "library/library_document.hpp"
#include "many_files_game.hpp"
#include "own_memory.hpp"
#include "platform/http.hpp"
#include "runtime/registry.hpp"
#include "support/command_calls.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/test_ca.hpp"
#include "support/zip_writer.hpp"
#include "text/sha256.hpp"
#include "tree_removal.hpp"

namespace {

namespace fs = std::filesystem;
using bench_support::require;
using test_support::Reply;
using test_support::zip_file;

const std::string REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const std::string EXECUTABLE = "Zelda64Recompiled.exe";
constexpr int RUNS = 3;

// `work` in a child process, which writes its figures (KiB) to the pipe.
std::vector<double> in_child(const std::function<std::vector<double>()>& work, std::size_t count) {
  int fds[2];
  require(::pipe(fds) == 0, "pipe failed");
  const pid_t child = ::fork();
  require(child >= 0, "fork failed");
  if (child == 0) {
    ::close(fds[0]);
    int code = 1;
    try {
      const auto figures = work();
      if (figures.size() == count && ::write(fds[1], figures.data(), count * sizeof(double)) ==
                                         static_cast<ssize_t>(count * sizeof(double)))
        code = 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  std::vector<double> figures(count);
  const bool got = ::read(fds[0], figures.data(), count * sizeof(double)) ==
                   static_cast<ssize_t>(count * sizeof(double));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  require(got && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the measured process failed");
  return figures;
}

std::string release_json(std::uint64_t id, const std::string& package) {
  const std::string tag = "v" + std::to_string(id);
  const std::string name = "Zelda64Recompiled-" + tag + "-Windows.zip";
  return R"({"id":)" + std::to_string(id) + R"(,"tag_name":")" + tag + R"(","name":")" + tag +
         R"(","body":"","html_url":"https://github.com/)" + REPOSITORY + "/releases/tag/" + tag +
         R"(","published_at":"2026-12-01T00:00:00Z","draft":false,"assets":[{"id":)" +
         std::to_string(id) + R"(,"name":")" + name + R"(","size":)" +
         std::to_string(package.size()) + R"(,"browser_download_url":"https://github.com/)" +
         REPOSITORY + "/releases/download/" + tag + "/" + name + R"(","digest":"sha256:)" +
         text::sha256_hex(package) + R"("}]})";
}

std::string download_path(std::uint64_t id) {
  const std::string tag = "v" + std::to_string(id);
  return "/" + REPOSITORY + "/releases/download/" + tag + "/Zelda64Recompiled-" + tag +
         "-Windows.zip";
}

// The two packages: release 11 with three files, release 12 with `files`.
struct Packages {
  std::string small, large;
};

Packages make_packages(std::size_t files) {
  Packages p;
  p.small = test_support::zip_bytes({zip_file(EXECUTABLE, test_support::pe_bytes(64, 300)),
                                     zip_file("engine.dll", "engine 1"),
                                     zip_file("settings.ini", "volume=5")});
  std::vector<test_support::ZipEntrySpec> entries{
      zip_file(EXECUTABLE, test_support::pe_bytes(64, 400))};
  for (std::size_t f = 1; f < files; ++f)
    entries.push_back(zip_file(
        "assets/pack-" + std::to_string(f / 500) + "/texture-" + std::to_string(f) + ".dds",
        "texture " + std::to_string(f)));
  p.large = test_support::zip_bytes(entries);
  return p;
}

// GitHub in a process of its own: the latest release is 11 until its
// package was fetched, 12 after. Gives the port; stops when `stop` closes.
pid_t serve_github(const Packages& packages, std::uint16_t& port, int& stop) {
  int port_fds[2], stop_fds[2];
  require(::pipe(port_fds) == 0 && ::pipe(stop_fds) == 0, "pipe failed");
  const pid_t child = ::fork();
  require(child >= 0, "fork failed");
  if (child == 0) {
    ::close(port_fds[0]);
    ::close(stop_fds[1]);
    test_support::FakeServer server;
    auto served_small = std::make_shared<std::atomic<bool>>(false);
    const std::string small = release_json(11, packages.small);
    const std::string large = release_json(12, packages.large);
    server.route("GET", "/repos/" + REPOSITORY + "/releases/latest",
                 [=](const test_support::RecordedRequest&) {
                   return Reply::json(*served_small ? large : small);
                 });
    server.route("GET", download_path(11), [&](const test_support::RecordedRequest& request) {
      *served_small = true;
      return Reply::file(request, packages.small);
    });
    server.route("GET", download_path(12), [&](const test_support::RecordedRequest& request) {
      return Reply::file(request, packages.large);
    });
    const std::uint16_t p = server.port();
    (void)!::write(port_fds[1], &p, sizeof p);
    char byte;
    (void)!::read(stop_fds[0], &byte, 1);
    ::_exit(0);
  }
  ::close(port_fds[1]);
  ::close(stop_fds[0]);
  require(::read(port_fds[0], &port, sizeof port) == sizeof port, "the fake GitHub did not start");
  ::close(port_fds[0]);
  stop = stop_fds[1];
  return child;
}

std::string call(commands::Application& application, const std::string& command,
                 const std::string& arguments) {
  const std::string reply = test_support::call_command(application, command, arguments);
  require(!reply.starts_with("!"), command + ": " + reply);
  return reply;
}

void install(commands::Application& application, const runtime::SharedStore<runtime::Core>& store,
             std::uint64_t asset_id) {
  call(application, "check_release", R"({"gameId":"zelda64"})");
  call(application, "queue_install",
       R"({"gameId":"zelda64","assetId":)" + std::to_string(asset_id) + "}");
  require(downloads::run_scheduler_pass(store, downloads::production_download_services()),
          "the scheduler ran nothing");
  auto core = store->lock();
  require(bool(core), "library busy");
  const auto& jobs = (*core)->downloads.jobs;
  require(!jobs.empty() && jobs.back().status == "complete",
          "the install failed: " + (jobs.empty() ? std::string() : jobs.back().error));
}

// Resting growth and peak growth of the large install, in KiB.
std::vector<double> install_growth(std::uint16_t port) {
  test_support::ScratchFolder scratch;
  platform::http::Routing routing;
  for (const char* host : {"api.github.com", "github.com"})
    routing.connect_to.push_back(std::string(host) + ":443:127.0.0.1:" + std::to_string(port));
  routing.extra_ca_file = test_support::test_ca().ca_cert.string();
  platform::http::set_routing(routing);
  auto loaded = app::load_core_documents(scratch / "data");
  require(bool(loaded), loaded ? "" : loaded.error());
  auto store = runtime::make_shared_store(std::move(*loaded));
  {
    auto core = store->lock();
    (**core).preferences.document.edit().settings.offline = false;
  }
  commands::Application application(
      {.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr});
  application.states().put(commands::STORE_STATE, store);
  install(application, store, 11);
  require(bool(app::snapshot(*store, false)), "snapshot failed");

  const std::uint64_t before = bench_support::resting_resident_kib();
  install(application, store, 12);
  require(bool(app::snapshot(*store, false)), "snapshot failed");
  const std::uint64_t after = bench_support::own_status_kib("VmRSS");
  const std::uint64_t peak = bench_support::own_status_kib("VmHWM");
  bench_support::remove_tree(scratch.path());  // the installed files, many at once
  return {double(after) - double(before), double(peak) - double(before)};
}

// The resident size loading the data folder adds, in KiB.
std::vector<double> load_growth(const fs::path& folder) {
  const std::uint64_t before = bench_support::resting_resident_kib();
  auto loaded = app::load_core_documents(folder);
  require(bool(loaded), loaded ? "" : loaded.error());
  return {double(bench_support::own_status_kib("VmRSS")) - double(before)};
}

// A figure of KiB samples, in MiB with their spread.
void report_kib(const std::string& what, const std::vector<double>& kib, const std::string& bound,
                std::optional<bool> met) {
  std::vector<double> mib;
  for (double k : kib) mib.push_back(k / 1024);
  bench_support::report_samples(what, mib, "MiB", 1, bound, met);
}

void install_figures(std::size_t files) {
  const Packages packages = make_packages(files);
  std::vector<double> resting, peak;
  for (int run = 0; run < RUNS; ++run) {
    std::uint16_t port = 0;
    int stop = -1;
    const pid_t server = serve_github(packages, port, stop);
    const auto figures = in_child([&] { return install_growth(port); }, 2);
    ::close(stop);
    ::waitpid(server, nullptr, 0);
    resting.push_back(figures[0]);
    peak.push_back(figures[1]);
  }
  const std::string what = "a whole " + std::to_string(files) + "-file install, resident growth";
  report_kib(what + " kept", resting, "<= 8 MiB", bench_support::median(resting) <= 8 * 1024);
  report_kib(what + " at its peak", peak, "none", std::nullopt);
}

void load_figures(std::size_t files) {
  test_support::ScratchFolder scratch;
  std::vector<double> with_lists, without_lists;
  for (const auto& [count, figures] :
       {std::pair{files, &with_lists}, std::pair{std::size_t{0}, &without_lists}}) {
    const fs::path folder = scratch / ("data-" + std::to_string(count));
    fs::create_directories(folder);
    library::LibraryDocument document;
    document.entries["openmw"] = bench::many_files_game(count);
    require(bool(documents::save_local_document(folder / "library-v1.json", document,
                                                library::MAX_LIBRARY_FILE_BYTES)),
            "save failed");
    for (int run = 0; run < RUNS; ++run)
      figures->push_back(in_child([&] { return load_growth(folder); }, 1)[0]);
  }
  report_kib("start-up load, " + std::to_string(3 * files) + " installed-file records", with_lists,
             "none", std::nullopt);
  report_kib("start-up load, the same library without file lists", without_lists, "none",
             std::nullopt);
}

}  // namespace

int main() {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("install memory bench", [] {
    const std::size_t files = bench_support::sized<std::size_t>(bench::MANY_FILES, 4'000);
    (void)test_support::test_ca();
    install_figures(files);
    load_figures(files);
  });
}
