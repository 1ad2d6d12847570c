#pragma once
// Reading ZIP archives: the central directory entry by entry, and each
// entry's data as a stream whose CRC-32 is checked at its end. Nothing here
// judges an archive; the package checks decide what is acceptable, so the
// reader takes names as raw bytes and reports sizes as declared.
//
// The central directory is read here, record by record and only as far as
// asked, so an archive that fails a check costs no more than the records
// read before it. The entries' data are read through libzip, opened on the
// first entry asked for; its view of each entry must match this one.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_file;

namespace platform {

struct ZipEntryInfo {
  std::string raw_name;                    // the stored bytes, whatever the encoding flag says
  std::optional<std::uint32_t> unix_mode;  // known for entries made on a Unix-like host only
  std::uint64_t size = 0;                  // declared uncompressed size
  std::uint64_t compressed_size = 0;
};

// One entry's uncompressed data, read in order.
class ZipEntryReader {
 public:
  ZipEntryReader(ZipEntryReader&&) noexcept;
  ZipEntryReader& operator=(ZipEntryReader&&) noexcept;
  ~ZipEntryReader();

  // The bytes read (0 at the end of the data), or none when the data is
  // damaged or its CRC-32 does not match.
  std::optional<std::size_t> read(std::span<char> buffer);

 private:
  friend class ZipArchive;
  explicit ZipEntryReader(zip_file* file) : file_(file) {}
  zip_file* file_;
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

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  std::uint64_t entry_count() const { return count_; }

  // The directory record of entry `index`; none when it cannot be read or
  // the reader cannot open that entry (encrypted, or compressed other than
  // stored or Deflate).
  std::optional<ZipEntryInfo> entry(std::uint64_t index) const;

  // Prepares the entries' data for reading; false when the data reader
  // refuses the archive. open_entry calls it first itself.
  bool open_data();

  // A reader of the entry's data; none when it cannot be opened.
  std::optional<ZipEntryReader> open_entry(std::uint64_t index);

 private:
  struct Record {
    ZipEntryInfo info;
    bool readable = false;  // stored or Deflate, not encrypted
  };
  ZipArchive(int fd, std::uint64_t count, std::uint64_t directory_offset,
             std::uint64_t directory_end);
  bool read_next_record() const;
  bool fill(std::uint64_t offset, std::size_t length) const;

  int fd_ = -1;
  std::uint64_t count_ = 0;
  // The records read so far, and where the next one begins.
  mutable std::vector<Record> records_;
  mutable std::uint64_t next_offset_ = 0;
  mutable bool damaged_ = false;
  // Where the records flagged as UTF-8 keep that flag's byte.
  mutable std::vector<std::uint64_t> flag_bytes_;
  std::uint64_t directory_end_ = 0;
  // A window of the central directory's bytes.
  mutable std::string window_;
  mutable std::uint64_t window_offset_ = 0;
  zip* data_ = nullptr;
};

}  // namespace platform
