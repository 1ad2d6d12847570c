#include "preparation/preparation_log.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace preparation {

Result<SharedPreparationLog> open_preparation_log(const std::filesystem::path& folder) {
  auto file = platform::OutputFile::open(folder / PREPARATION_LOG_NAME, /*append=*/false);
  if (!file) return fail("Could not create a local preparation log.");
  return runtime::make_shared_store(PreparationLog{std::move(*file), 0});
}

void capture_pipe_output(SharedPreparationLog log, platform::PipeReader pipe) {
  std::array<char, PREPARATION_DRAIN_CHUNK_BYTES> chunk{};
  bool full = false;
  while (true) {
    // Pieces of PREPARATION_PIPE_CHUNK_BYTES while they go into the log, so
    // the two streams interleave in pieces no larger; once it is full the
    // rest is only dropped, and larger reads keep up with the extractor.
    const std::size_t want = full ? chunk.size() : PREPARATION_PIPE_CHUNK_BYTES;
    const auto got = pipe.read(std::span(chunk.data(), want));
    if (!got || *got == 0) break;
    if (full) continue;
    try {
      const auto appended = log->with_lock([&](PreparationLog& state) {
        const auto room = std::size_t(MAX_PREPARATION_LOG_BYTES - state.written);
        const auto count = std::min(*got, room);
        (void)state.file.write(std::string_view(chunk.data(), count));
        state.written += count;
        full = state.written >= MAX_PREPARATION_LOG_BYTES;
      });
      if (!appended) break;
    } catch (...) {
      // What cannot be logged is dropped, and the pipe still drained: an
      // undrained one would stall the extractor.
      full = true;
    }
  }
  pipe.close();
}

}  // namespace preparation
