#pragma once
// The launcher's end of a pipe from a child's output stream. Move-only; the
// end is closed when the holder lets go of it.
#include <cstddef>
#include <span>

#include "runtime/result.hpp"

namespace platform {

class PipeReader {
 public:
  PipeReader() = default;
  // Takes over the descriptor of a read end.
  explicit PipeReader(int fd) : fd_(fd) {}
  PipeReader(PipeReader&& other) noexcept;
  PipeReader& operator=(PipeReader&& other) noexcept;
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() { close(); }

  bool is_open() const { return fd_ >= 0; }
  // Up to `buffer.size()` bytes, waiting until some arrive; 0 once every
  // writer has closed its end. Fails on a read error.
  Result<std::size_t> read(std::span<char> buffer);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace platform
