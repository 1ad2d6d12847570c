#pragma once
// The log of one data-preparation run (.lanternoak-setup.log in the game
// folder): both output streams of the extractor copied into it in pieces,
// at most MAX_PREPARATION_LOG_BYTES per run. Each stream has a capture
// thread of its own; they share the open file behind one poisonable lock and
// touch nothing else, the Core least of all.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/output_file.hpp"
#include "platform/pipe.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace preparation {

inline constexpr std::string_view PREPARATION_LOG_NAME = ".lanternoak-setup.log";
inline constexpr std::size_t PREPARATION_PIPE_CHUNK_BYTES = 4'096;
// Reads once the log is full and the output is only dropped.
inline constexpr std::size_t PREPARATION_DRAIN_CHUNK_BYTES = 131'072;
inline constexpr std::uint64_t MAX_PREPARATION_LOG_BYTES = 2'097'152;

struct PreparationLog {
  platform::OutputFile file;
  std::uint64_t written = 0;  // bytes in the file, both streams together
};

// The file is closed when the last capture thread lets go of it.
using SharedPreparationLog = std::shared_ptr<runtime::Store<PreparationLog>>;

// Creates the log in `folder`, or empties the one there. Whatever else
// stands at its name (a link, a folder, a FIFO, a file with a second name)
// is left alone and refused with "Could not create a local preparation
// log.".
Result<SharedPreparationLog> open_preparation_log(const std::filesystem::path& folder);

// Reads the pipe to its end, appending what fits under the cap; the rest is
// read and dropped so the extractor never blocks on a full pipe. Write
// errors are ignored; a poisoned log lock ends this thread's reading.
void capture_pipe_output(SharedPreparationLog log, platform::PipeReader pipe);

}  // namespace preparation
