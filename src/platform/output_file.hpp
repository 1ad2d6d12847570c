#pragma once
// A file written in pieces over a long time (a download's partial file):
// opened only when nothing or a lone regular file stands at its name,
// appended to or truncated, flushed to the disk once at the end.
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/unique_fd.hpp"
#include "runtime/result.hpp"

namespace platform {

class OutputFile {
 public:
  // Creates the file when missing; `append` keeps its bytes, otherwise it is
  // emptied. A link, FIFO, folder or a file with a second name is refused.
  // The failure is the system's text.
  static Result<OutputFile> open(const std::filesystem::path& path, bool append);

  OutputFile(OutputFile&& other) noexcept = default;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;

  // Every byte, retrying interrupted and short writes; false on failure (a
  // full disk among them).
  bool write(std::string_view bytes);
  // Flushes the file's data to the storage device.
  bool sync();

 private:
  explicit OutputFile(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace platform
