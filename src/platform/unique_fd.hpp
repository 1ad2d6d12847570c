#pragma once
// An owned file descriptor, and whole reads and writes of a descriptor.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Move-only; the descriptor is closed when the holder lets go of it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { (void)close(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  // Closes now; false when the close failed. Holding none counts as closed.
  bool close();

 private:
  int fd_ = -1;
};

// Writes every byte, retrying interrupted and short writes; false on failure
// (a full disk among them).
bool write_all(int fd, std::string_view bytes);

// Reads exactly `length` bytes at `offset`, retrying interrupted and short
// reads; false on an error or when the file ends first.
bool read_exactly_at(int fd, std::uint64_t offset, void* into, std::size_t length);

}  // namespace platform
