/*
 * Opens a fresh log for each preparation and drains a child's output pipe into it up to a fixed
 * size.
 */
#include "downloads/preparation_log.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace downloads {

Result<SharedPreparationLog> open_preparation_log(const std::filesystem::path& folder) {
  auto file = platform::OutputFile::open(folder / PREPARATION_LOG_NAME, /*append=*/false);
  if (!file) return fail("Could not create a local preparation log.");
  return runtime::make_shared_store(PreparationLog{std::move(*file), 0});
}

void capture_pipe_output(SharedPreparationLog log, platform::PipeReader pipe) {
  std::array<char, PREPARATION_PIPE_CHUNK_BYTES> chunk{};
  while (true) {
    const auto got = pipe.read(chunk);
    if (!got || *got == 0) break;
    // Locked per chunk and after the read, which can block, so a quiet pipe keeps no other user of
    // the log waiting.
    auto held = log->lock();
    if (!held) break;
    PreparationLog& state = **held;
    // Past the cap it reads on and discards, since a full pipe would block the writing process.
    if (state.written >= MAX_PREPARATION_LOG_BYTES) continue;
    const auto room = std::size_t(MAX_PREPARATION_LOG_BYTES - state.written);
    const auto count = std::min(*got, room);
    (void)state.file.write(std::string_view(chunk.data(), count));
    state.written += count;
  }
  pipe.close();
}

}  // namespace downloads
