#pragma once
// The file operations that the document store and other careful writers
// need, behind one narrow interface so tests can make a step fail.
//
// None of them follows a link at the final name: metadata is the entry's
// own, files are opened with O_NOFOLLOW (and O_NONBLOCK, so a FIFO never
// makes an open wait).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace platform {

enum class EntryKind { missing, file, folder, link, other };

struct EntryInfo {
  EntryKind kind = EntryKind::missing;
  std::uint64_t size = 0;  // bytes, for files
};

enum class WriteFailure {
  open,   // the file could not be created or truncated, or something else stands at its name
  write,  // writing the bytes or flushing them to the disk failed
};

enum class ReadFailure {
  unavailable,  // the entry's metadata cannot be queried
  refused,      // not a regular file, or larger than the limit
  read,         // the bytes cannot be read
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The entry at `path` itself (lstat). A missing entry (or a missing folder
  // on the way) gives kind `missing`; other failures give the system's text.
  virtual Result<EntryInfo> entry_info(const std::filesystem::path& path) const = 0;

  // Creates the folder and every missing ancestor; an existing folder is fine.
  virtual bool create_folders(const std::filesystem::path& path) = 0;

  // Creates or truncates `path`, writes every byte (retrying interrupted and
  // short writes), flushes the file to the disk and closes it. Anything but
  // a regular file of one name at `path` (a link, a FIFO, a device, a file
  // that another name shares) is left as it is and fails as `open`.
  virtual std::expected<void, WriteFailure> write_file_synced(const std::filesystem::path& path,
                                                              std::string_view bytes) = 0;

  // Moves `from` over `to` in one step, replacing `to`, then flushes the
  // folder of `to` so the new name survives a power loss.
  virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // The whole regular file at `path` when it holds at most `limit` bytes. A
  // link, a folder or any other non-regular entry is refused.
  virtual std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path,
                                                            std::uint64_t limit) const = 0;
};

// The real file system.
FileSystem& local_file_system();

}  // namespace platform
