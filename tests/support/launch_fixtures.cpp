/*
 * Supplies launch tests with real files in a scratch folder and with processes that exist only in
 * memory. FakeSpawner gives each FakeChild a state that it also keeps in `children`, so a test
 * sets an exit code or a failure there and the child's methods answer from it. The state is
 * shared, so a test can still read it after the launcher has dropped the child.
 */
#include "support/launch_fixtures.hpp"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "json/value.hpp"
#include "preferences/preferences_document.hpp"
#include "support/hang_guard.hpp"

namespace test_support {

ScratchFolder::ScratchFolder() {
  std::random_device seed;
  // The process id and a random number keep test runs at the same time out of each other's
  // folders.
  path_ = std::filesystem::temp_directory_path() /
          ("dorvo-launch-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
  std::filesystem::create_directories(path_);
  // Resolves symbolic links in the temporary path, so it matches paths that the code under test
  // has resolved. The folder must exist by then.
  path_ = std::filesystem::canonical(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // With the error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string pe_bytes(std::uint32_t header_offset, std::optional<std::size_t> size) {
  // At least the 64 bytes of the DOS header, and room for the signature: the default offset 64
  // gives 68 bytes.
  std::string bytes(std::max<std::size_t>(64, std::size_t(header_offset) + 4), '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The offset is stored little-endian in bytes 60 to 63: 64 becomes 40 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[60 + i] = char((header_offset >> (8 * i)) & 0xff);
  // An offset below 64 points into the header itself, so no signature is written over it.
  if (header_offset >= 64) bytes.replace(header_offset, 4, std::string("PE\0\0", 4));
  // The cut comes last and may go through the signature: size 66 keeps only "PE".
  if (size) bytes.resize(*size, '\0');
  return bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes, bool executable) {
  std::filesystem::create_directories(path.parent_path());
  {
    // The block closes the file before its mode changes, so the bytes are written out and a
    // program can be run at once; Linux refuses to run a file still open for writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  if (executable) {
    // Replaces the whole mode, which becomes 0750.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
  }
}

std::optional<LaunchReport> read_launch_report(const std::filesystem::path& file) {
  const auto deadline = test_support::hang_deadline();
  while (!std::filesystem::exists(file)) {
    // The wait ends after HANG_GUARD, 120 seconds.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions: text that is not JSON gives a discarded value, and so no report.
  const auto value = json::Value::parse(text.str(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  LaunchReport report;
  for (const auto& word : value["arguments"]) report.arguments.push_back(word.get<std::string>());
  report.working_folder = value["workingFolder"].get<std::string>();
  return report;
}

runtime::Core make_test_core(const std::filesystem::path& data_folder) {
  runtime::Core core;
  core.data_folder = data_folder;
  core.library.path = data_folder / "library-v1.json";
  core.preferences.path = data_folder / "preferences-v1.json";
  core.preferences.document = preferences::default_preferences_document();
  core.downloads.path = data_folder / "downloads-v1.json";
  core.automatic_progress.path = data_folder / "automatic-progress-v1.json";
  return core;
}

Result<std::optional<std::int32_t>> FakeChild::poll_exit() {
  // The failure wins over a set exit code. Without either, the empty optional says the child is
  // still running.
  if (state_->poll_fails) return fail("The process state cannot be read.");
  return state_->exit_code;
}

Status FakeChild::terminate(std::int32_t exit_code) {
  ++state_->terminations;
  // The first exit code stays, so ending a child that has already exited only raises the count.
  if (!state_->exit_code) state_->exit_code = exit_code;
  return {};
}

Result<std::int32_t> FakeChild::wait() {
  // Fails instead of blocking, as a wait for a code that nobody sets would hang the test.
  if (!state_->exit_code) return fail("The fake child runs until the test ends it.");
  return *state_->exit_code;
}

Result<std::unique_ptr<platform::ChildProcess>> FakeSpawner::spawn(
    const platform::SpawnRequest& request) {
  // Recorded before the refusal, so `requests` also holds refused starts while `children` does
  // not; after a refusal their indexes no longer match.
  requests.push_back(request);
  if (refuse) return fail("The program could not be started.");
  auto state = std::make_shared<FakeChild::State>();
  children.push_back(state);
  // The counter is static, so pids differ between spawners of one test process too.
  return std::unique_ptr<platform::ChildProcess>(std::make_unique<FakeChild>(next_pid_++, state));
}

}  // namespace test_support
