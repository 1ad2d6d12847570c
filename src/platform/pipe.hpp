#pragma once
// The launcher's end of a pipe from a child's output stream. Move-only; the
// end is closed when the holder lets go of it.
#include <cstddef>
#include <span>
#include <utility>

#include "platform/unique_fd.hpp"
#include "runtime/result.hpp"

namespace platform {

class PipeReader {
 public:
  PipeReader() = default;
  // Takes over the read end.
  explicit PipeReader(UniqueFd fd) : fd_(std::move(fd)) {}

  bool is_open() const { return static_cast<bool>(fd_); }
  // Up to `buffer.size()` bytes, waiting until some arrive; 0 once every
  // writer has closed its end. Fails on a read error.
  Result<std::size_t> read(std::span<char> buffer);
  void close() { (void)fd_.close(); }

 private:
  UniqueFd fd_;
};

}  // namespace platform
