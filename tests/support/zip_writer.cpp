/*
 * Builds an archive in memory. Each entry's local header, name and bytes go straight to the output
 * while its central record gathers in a second string, which is appended after the last entry and
 * followed by the end record. The declared values of an entry reach the central record only.
 */
#include "support/zip_writer.hpp"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace test_support {
namespace {

// Low byte first, as ZIP wants: 0x0800 becomes 00 08. Higher bits are dropped.
void put16(std::string& out, std::uint32_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

// Keeps the low 32 bits; 0x04034b50 comes out as 50 4b 03 04, the "PK" mark of a local header.
void put32(std::string& out, std::uint64_t value) {
  put16(out, std::uint32_t(value & 0xFFFF));
  put16(out, std::uint32_t((value >> 16) & 0xFFFF));
}

std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits ask zlib for a bare deflate stream, without the zlib header and checksum
  // that ZIP entries do not have.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // Room for the worst case, so that one Z_FINISH call can end the stream; the excess is cut off
  // afterwards.
  std::string out(deflateBound(&stream, uLong(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

ZipEntrySpec zip_file(std::string name, std::string data) {
  ZipEntrySpec entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  return entry;
}

ZipEntrySpec zip_folder(std::string name) {
  ZipEntrySpec entry;
  entry.name = std::move(name);
  return entry;
}

std::string zip_bytes(const std::vector<ZipEntrySpec>& entries) {
  std::string out, central;
  for (const auto& entry : entries) {
    const std::string stored = entry.deflate ? raw_deflate(entry.data) : entry.data;
    // Taken over the content before compression, as the format asks.
    const auto crc = std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
    const std::uint32_t flags = entry.utf8_flag ? 0x800 : 0;
    const std::uint32_t method = entry.deflate ? 8 : 0;
    // Read before the local header is written, since the central record must point at that header.
    const std::uint64_t offset = out.size();

    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, flags);
    put16(out, method);
    put16(out, 0);     // time
    put16(out, 0x21);  // date: 1980-01-01
    put32(out, crc);
    put32(out, stored.size());
    put32(out, entry.data.size());
    put16(out, std::uint32_t(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    out += stored;

    // The high byte of "version made by": 3 is Unix, 0 is MS-DOS. With version 2.0 a Unix entry
    // reads 0x0314.
    const std::uint32_t host = entry.unix_mode && !entry.made_on_dos ? 3 : 0;
    put32(central, 0x02014b50);
    put16(central, (host << 8) | 20);
    put16(central, 20);
    put16(central, flags);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, entry.declared_crc.value_or(crc));
    put32(central, entry.declared_compressed_size.value_or(stored.size()));
    put32(central, entry.declared_size.value_or(entry.data.size()));
    put16(central, std::uint32_t(entry.name.size()));
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    // Unix modes sit in the upper half of the external attributes: a link's 0120777 becomes
    // 0xA1FF0000.
    put32(central, entry.unix_mode ? std::uint64_t(*entry.unix_mode) << 16 : 0);
    put32(central, offset);
    central += entry.name;
  }
  const std::uint64_t central_offset = out.size();
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, std::uint32_t(entries.size()));
  put16(out, std::uint32_t(entries.size()));
  put32(out, central.size());
  put32(out, central_offset);
  put16(out, 0);
  return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries) {
  std::ofstream(path, std::ios::binary) << zip_bytes(entries);
}

}  // namespace test_support
