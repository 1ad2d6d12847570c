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
#include <functional>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace platform {

enum class EntryKind { missing, file, folder, link, other };

struct EntryInfo {
  EntryKind kind = EntryKind::missing;
  std::uint64_t size = 0;  // bytes, for files
  // A file whose bytes another name shares too (a hard link): removing this
  // name leaves them, and the other name, as they are.
  bool shared = false;
};

enum class WriteFailure {
  open,     // the file could not be created or truncated, or something else stands at its name
  write,    // writing the bytes or flushing them to the disk failed
  produce,  // the bytes could not be made (see write_file_synced_from)
};

// Takes bytes given piece by piece; false when they could not be written.
using ByteSink = std::function<bool(std::string_view)>;
// Makes the bytes of a file, handing them to the sink in order; false when
// it cannot make them (or the sink refused a piece).
using ByteProducer = std::function<bool(const ByteSink&)>;

enum class ReadFailure {
  unavailable,  // the entry's metadata cannot be queried
  refused,      // not a regular file, or larger than the limit
  read,         // the bytes cannot be read
};

// A modification time at the file system's full resolution.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct FileMetadata {
  EntryKind kind = EntryKind::missing;
  std::uint64_t size = 0;  // bytes
  FileTime modified;
};

enum class Links { followed, not_followed };

// One entry of a folder listing: its name as the bytes the system gave, and
// its kind (a link is reported as a link, never as what it leads to).
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::other;
};

enum class ReadStep {
  open,  // the file could not be opened
  read,  // reading its bytes failed
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The entry at `path` itself (lstat). A missing entry (or a missing folder
  // on the way) gives kind `missing`; other failures give the system's text.
  virtual Result<EntryInfo> entry_info(const std::filesystem::path& path) const = 0;

  // Creates or truncates `path`, writes every byte (retrying interrupted and
  // short writes), flushes the file to the disk and closes it. Anything but
  // a regular file of one name at `path` (a link, a FIFO, a device, a file
  // that another name shares) is left as it is and fails as `open`.
  virtual std::expected<void, WriteFailure> write_file_synced(const std::filesystem::path& path,
                                                              std::string_view bytes) = 0;

  // write_file_synced for bytes made while they are written, so a large
  // file never sits whole in memory. Failures come in the order: the bytes
  // cannot be made (`produce`, the file removed again), the file cannot be
  // opened, writing or flushing fails. This form makes them all first and
  // hands them to write_file_synced, which is how test doubles see them.
  virtual std::expected<void, WriteFailure> write_file_synced_from(
      const std::filesystem::path& path, const ByteProducer& produce) {
    std::string bytes;
    if (!produce([&](std::string_view piece) {
          bytes.append(piece);
          return true;
        }))
      return std::unexpected(WriteFailure::produce);
    return write_file_synced(path, bytes);
  }

  // Moves `from` over `to` in one step, replacing `to`, then flushes the
  // folder of `to` so the new name survives a power loss.
  virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // The whole regular file at `path` when it holds at most `limit` bytes. A
  // link, a folder or any other non-regular entry is refused.
  virtual std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path,
                                                            std::uint64_t limit) const = 0;

  // For the save scan and the progress check. The base class answers from
  // the real file system, so a test's decorator overrides only the call it
  // means to change.

  // The metadata of `path` itself (lstat) or of what it leads to (stat); the
  // system's text when it cannot be read, a missing entry included.
  virtual Result<FileMetadata> metadata(const std::filesystem::path& path, Links links) const;

  // Calls `visit` for each entry in the order the system lists them ("." and
  // ".." are not entries) until it returns false. False when the folder
  // cannot be opened; an error part-way ends the listing quietly.
  virtual bool list_folder(const std::filesystem::path& folder,
                           const std::function<bool(const FolderEntry&)>& visit) const;

  // At most `max_bytes` from the start of the file, opened without following
  // a link at its name and without a lock, so its program may go on writing.
  virtual std::expected<std::string, ReadStep> read_at_most(const std::filesystem::path& path,
                                                            std::uint64_t max_bytes) const;

  // The absolute path with every link, "." and ".." resolved (realpath), or
  // the system's text.
  virtual Result<std::filesystem::path> canonical(const std::filesystem::path& path) const;

  // Creates `path` as a new file (anything already at its name, a link
  // included, fails as `open`), writes every byte and flushes it to the
  // disk. After a failed write the file stays where it is. Test doubles that
  // do not override it get the real file system's.
  virtual std::expected<void, WriteFailure> write_new_file_synced(const std::filesystem::path& path,
                                                                  std::string_view bytes);

  // Removes the file or link at `path` itself, never what a link points to
  // and never a folder; false when it cannot.
  virtual bool remove_file(const std::filesystem::path& path);

  // Creates the folder and every missing ancestor, one level at a time from
  // the top, flushing each created folder's parent before the next level:
  // a new name is on the disk before anything is put into it, so a power
  // loss cannot take a folder away whose files were flushed. An existing
  // folder (or a link to one) is fine and writes nothing. Every folder the
  // launcher makes is made here. A flush that fails fails the creation, and
  // the levels made by this call are taken away again (they are empty), so
  // the next call makes and flushes them anew instead of finding a folder
  // whose name may not survive.
  virtual bool create_folders(const std::filesystem::path& path);

  // The steps of create_folders: one folder whose parent exists (an
  // existing folder is fine), and the flush of a folder's own entries.
  virtual bool create_folder(const std::filesystem::path& path);
  virtual bool flush_folder(const std::filesystem::path& folder);

  // Removes the empty folder at `path` itself: never a link, never a
  // folder that holds anything; false when it cannot.
  virtual bool remove_empty_folder(const std::filesystem::path& path);
};

// The real file system.
FileSystem& local_file_system();

}  // namespace platform
