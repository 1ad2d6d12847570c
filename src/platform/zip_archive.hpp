#pragma once
// Reading ZIP archives: the central directory entry by entry, and each
// entry's data as a stream whose CRC-32 is checked at its end. Nothing here
// judges an archive; the package checks decide what is acceptable, so the
// reader takes names as raw bytes and reports sizes as declared.
//
// The central directory is read here, record by record and only as far as
// asked, so an archive that fails a check costs no more than the records
// read before it. Only the record last asked for is kept: entries are meant
// to be asked for in order (asking for an earlier one reads the directory
// again from its start), so the memory an archive takes does not grow with
// its number of entries. The entries' data are read here too, from each
// local header on, stored or raw Deflate through zlib.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/unique_fd.hpp"

namespace platform {

struct ZipEntryInfo {
  std::string raw_name;                    // the stored bytes, whatever the encoding flag says
  std::optional<std::uint32_t> unix_mode;  // known for entries made on a Unix-like host only
  std::uint64_t size = 0;                  // declared uncompressed size
  std::uint64_t compressed_size = 0;
  // Whether this reader can give the data: stored or Deflate, not encrypted.
  bool supported = true;
};

// One entry's uncompressed data, read in order; it reads through its
// archive's file, so the archive must outlive it.
class ZipEntryReader {
 public:
  ZipEntryReader(ZipEntryReader&&) noexcept;
  ZipEntryReader& operator=(ZipEntryReader&&) noexcept;
  ~ZipEntryReader();

  // The bytes read into `buffer` (not empty), 0 at the end of the data; none
  // when the data is damaged, ends before its declared size or its CRC-32
  // does not match (found with the last bytes, which are then not given).
  std::optional<std::size_t> read(std::span<char> buffer);

 private:
  friend class ZipArchive;
  struct State;
  explicit ZipEntryReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class ZipArchive {
 public:
  enum class OpenFailure {
    unavailable,  // the file cannot be opened for reading (a link included)
    not_zip,      // it is not a readable ZIP archive
  };

  // Opens read-only and reads the end of the central directory. The
  // archive's consistency is not checked beyond what reading it needs.
  static std::expected<ZipArchive, OpenFailure> open(const std::filesystem::path& path);

  ZipArchive(ZipArchive&&) noexcept = default;
  ZipArchive& operator=(ZipArchive&&) noexcept = default;

  std::uint64_t entry_count() const { return count_; }

  // The directory record of entry `index`; none when it cannot be read. An
  // entry this reader cannot open (encrypted, or compressed other than
  // stored or Deflate) is given with `supported` false.
  std::optional<ZipEntryInfo> entry(std::uint64_t index) const;

  // A reader of the entry's data; none when it cannot be opened (no entry
  // as above, or no sound local header before the central directory).
  std::optional<ZipEntryReader> open_entry(std::uint64_t index) const;

 private:
  struct Record {
    ZipEntryInfo info;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t local_offset = 0;
  };
  ZipArchive(UniqueFd fd, std::uint64_t count, std::uint64_t directory_offset,
             std::uint64_t directory_end);
  const Record* record(std::uint64_t index) const;
  bool read_next_record() const;
  bool fill(std::uint64_t offset, std::size_t length) const;

  UniqueFd fd_;
  std::uint64_t count_ = 0;
  std::uint64_t directory_offset_ = 0;
  std::uint64_t directory_end_ = 0;
  // The record last read (entry next_index_ - 1), where the next one
  // begins, and the first entry whose record could not be read.
  mutable Record current_;
  mutable std::uint64_t next_index_ = 0;
  mutable std::uint64_t next_offset_ = 0;
  mutable std::uint64_t damaged_from_ = UINT64_MAX;
  // A window of the central directory's bytes.
  mutable std::string window_;
  mutable std::uint64_t window_offset_ = 0;
};

}  // namespace platform
