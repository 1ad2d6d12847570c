#pragma once
// Fixtures of the executable and launch tests: a scratch folder removed at
// the end of the test, byte builders for small executables, and the report
// that the record_launch test program writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.hpp"
#include "platform/process.hpp"

namespace test_support {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The smallest file the executable checks accept: "MZ", the PE header offset
// at byte 60 and "PE\0\0" there. `size` pads (or cuts) the bytes to a length.
std::string pe_bytes(std::uint32_t header_offset = 64, std::optional<std::size_t> size = {});

// Writes the bytes; `executable` sets the run bits.
// The file's bytes, or "<none>" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

void write_file(const std::filesystem::path& path, std::string_view bytes, bool executable = false);

// The record_launch program built beside the tests (the folder is known only
// to the test binaries, so this stays in the header).
#ifdef DORVO_TEST_PROGRAMS_DIR
inline std::filesystem::path record_launch_program() {
  return std::filesystem::path(DORVO_TEST_PROGRAMS_DIR) / "record_launch";
}
#endif

struct LaunchReport {
  std::vector<std::string> arguments;
  std::string working_folder;
};

// The report once the program has written it (waits up to 10 s for it).
std::optional<LaunchReport> read_launch_report(const std::filesystem::path& file);

// A Core over an empty data folder: an empty library and the default
// preferences, their files not yet written.
runtime::Core make_test_core(const std::filesystem::path& data_folder);

// A stand-in process that ends when the test says so.
class FakeChild final : public platform::ChildProcess {
 public:
  struct State {
    std::optional<std::int32_t> exit_code;
    bool poll_fails = false;
    int terminations = 0;
    bool released = false;  // the launcher let go of it
  };
  FakeChild(std::uint32_t pid, std::shared_ptr<State> state)
      : pid_(pid), state_(std::move(state)) {}
  ~FakeChild() override { state_->released = true; }
  std::uint32_t pid() const override { return pid_; }
  Result<std::optional<std::int32_t>> poll_exit() override;
  Status terminate(std::int32_t exit_code) override;
  Result<std::int32_t> wait() override;

 private:
  std::uint32_t pid_;
  std::shared_ptr<State> state_;
};

// Hands out FakeChild processes (pids far above any real one) and keeps
// each request and each child's state for the test.
class FakeSpawner final : public platform::ProcessSpawner {
 public:
  Result<std::unique_ptr<platform::ChildProcess>> spawn(
      const platform::SpawnRequest& request) override;
  bool refuse = false;
  std::vector<platform::SpawnRequest> requests;
  std::vector<std::shared_ptr<FakeChild::State>> children;

 private:
  static inline std::uint32_t next_pid_ = 3'000'000'000u;
};

}  // namespace test_support
