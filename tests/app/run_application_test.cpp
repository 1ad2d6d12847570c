// The launcher's own start, as main runs it: the data folder from the
// environment, the single-instance claim, the host, the setup hook, then the
// page's first edit. It runs in a child process, for the launcher ends the
// process when its host returns.
#include "app/run_application.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.hpp"
#include "platform/paths.hpp"
#include "support/launch_fixtures.hpp"
#include "support/no_route_out.hpp"
#include "support/recording_file_system.hpp"

namespace {

namespace fs = std::filesystem;

// A window that opens nothing: it runs the setup hook, sends the page's
// first edit, and once that is answered writes down what the recording saw
// (the answer as "acknowledged") and ends the run.
class FirstEditHost final : public platform::Host {
 public:
  FirstEditHost(test_support::RecordingFileSystem& files, fs::path record)
      : files_(files), record_(std::move(record)) {}

  Status run(platform::HostHooks hooks) override {
    TRY(hooks.setup());
    std::promise<Result<runtime::ReplyText>> answered;
    hooks.page_request(
        {"create_collection", json::Value{{"name", "Evenings"}, {"color", "blue"}}},
        [&](Result<runtime::ReplyText> reply) { answered.set_value(std::move(reply)); });
    auto reply = answered.get_future().get();
    if (!reply) return fail(reply.error());
    files_.events.push_back("acknowledged");
    std::ofstream out(record_);
    for (const auto& event : files_.events) out << event << '\n';
    return {};
  }
  bool has_main_window() override { return false; }
  void focus_main_window() override {}
  Status destroy_main_window() override { return {}; }
  void stop() override {}

 private:
  test_support::RecordingFileSystem& files_;
  fs::path record_;
};

// In the child: an environment of the scratch folder alone, no route out of
// the machine, then the launcher.
[[noreturn]] void start_the_launcher(const fs::path& root) {
  ::unsetenv("APPDATA");
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("HOME", (root / "home").c_str(), 1);
  platform::http::set_routing(test_support::no_route_out());
  test_support::RecordingFileSystem files;
  app::run_application(
      {},
      [&](const config::ApplicationContext&) {
        platform::DesktopHost desktop;
        desktop.host = std::make_unique<FirstEditHost>(files, root / "recorded");
        return std::optional<platform::DesktopHost>(std::move(desktop));
      },
      files);
  std::_Exit(2);  // run_application ends the process itself
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A first start makes the data folder and the folder it lies in; each one's
// name is flushed into its parent before anything the user does is answered,
// so a crash after the answer cannot take the folder, and the edit in it,
// away.
TEST(RunApplication, AFirstStartFlushesEachNewFolderIntoItsParentBeforeTheFirstEditIsAnswered) {
  test_support::ScratchFolder scratch;
  const fs::path& root = scratch.path();
  EXPECT_EXIT(start_the_launcher(root), testing::ExitedWithCode(0), "");
  const auto data = root / "xdg" / std::string(platform::APP_IDENTIFIER);
  EXPECT_EQ(lines_of(root / "recorded"),
            (std::vector<std::string>{"create " + (root / "xdg").string(), "flush " + root.string(),
                                      "create " + data.string(), "flush " + (root / "xdg").string(),
                                      "acknowledged"}));
  EXPECT_TRUE(fs::is_regular_file(data / "preferences-v1.json"));
}

}  // namespace
