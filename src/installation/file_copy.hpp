#pragma once
// Streaming bytes between open files, for the copies installation makes
// (user files, the game module, a portable executable, package entries).
#include <cstddef>
#include <cstdint>
#include <expected>

namespace installation {

enum class CopyFailure { read, write };

// Copies from the current offset of `from` to its end; the bytes copied.
std::expected<std::uint64_t, CopyFailure> copy_file_data(int from, int to);

}  // namespace installation
