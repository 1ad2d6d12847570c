#pragma once
// Reading ZIP archives: the central directory entry by entry, and each
// entry's data as a stream whose CRC-32 is checked at its end. Nothing here
// judges an archive; the package checks decide what is acceptable, so the
// reader takes names as raw bytes and reports sizes as declared.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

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

  // Opens read-only. The archive's consistency is not checked beyond what
  // reading the central directory needs.
  static std::expected<ZipArchive, OpenFailure> open(const std::filesystem::path& path);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  std::uint64_t entry_count() const;

  // The directory record of entry `index`; none when the reader cannot open
  // that entry (encrypted, or compressed other than stored or Deflate).
  std::optional<ZipEntryInfo> entry(std::uint64_t index) const;

  // A reader of the entry's data; none when it cannot be opened.
  std::optional<ZipEntryReader> open_entry(std::uint64_t index);

 private:
  explicit ZipArchive(zip* archive) : archive_(archive) {}
  zip* archive_;
};

}  // namespace platform
