#pragma once
// ZIP archives built in tests, byte by byte, so a test can make the central
// directory say what the data does not: other sizes, another CRC, a link's
// mode, a name in code page 437 without the UTF-8 flag.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ZipEntrySpec {
  std::string name;  // the stored bytes
  std::string data;  // the entry's content
  bool deflate = false;
  bool utf8_flag = false;  // general-purpose bit 11
  // Central-directory lies; the local header always tells the truth.
  std::optional<std::uint64_t> declared_size;
  std::optional<std::uint64_t> declared_compressed_size;
  std::optional<std::uint32_t> declared_crc;
  // A Unix mode (made on a Unix host); none: made on MS-DOS with attributes 0.
  std::optional<std::uint32_t> unix_mode;
  bool made_on_dos = false;  // keep the mode's bits but name MS-DOS as the host
};

// A file entry, and a folder entry (its name ends in "/").
ZipEntrySpec zip_file(std::string name, std::string data);
ZipEntrySpec zip_folder(std::string name);

std::string zip_bytes(const std::vector<ZipEntrySpec>& entries);
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries);

}  // namespace test_support
