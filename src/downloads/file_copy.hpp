#pragma once
// Streaming bytes between open files, for the copies installation makes
// (user files, the game module, a portable executable, package entries).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/anchored_folder.hpp"
#include "runtime/result.hpp"

namespace downloads {

enum class CopyFailure { read, write };

// Writes every byte, retrying interrupted and short writes.
bool write_all(int fd, const char* bytes, std::size_t length);

// Copies from the current offset of `from` to its end; the bytes copied.
std::expected<std::uint64_t, CopyFailure> copy_file_data(int from, int to);

// Written files wait here for their flush. The first fsync of a batch
// commits the file system's journal with all of them in it, so a batch
// costs about one commit instead of one per file. The owner flushes what
// is left before it reports success.
class PendingFlushes {
 public:
  // `failure` is the text of a flush that fails.
  explicit PendingFlushes(std::string failure) : failure_(std::move(failure)) {}

  Status add(platform::UniqueFd file, std::uint64_t bytes);
  Status flush();

 private:
  std::string failure_;
  std::vector<platform::UniqueFd> files_;
  std::uint64_t bytes_ = 0;
};

}  // namespace downloads
