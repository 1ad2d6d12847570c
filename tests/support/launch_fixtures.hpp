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

}  // namespace test_support
