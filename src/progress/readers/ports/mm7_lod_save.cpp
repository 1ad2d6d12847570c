/*
 * Reads a Might and Magic VII save by walking its LOD archive: the fixed header is checked first,
 * then the directory is located, its entries are mapped by name, and the party data is reduced to
 * one profile. Each step takes only what the step before has checked, and the first failure ends
 * the read. Apart from the copied names, the steps pass spans into the caller's bytes, so those
 * must outlive the entry map.
 */
#include <algorithm>
#include <map>
#include <string>

#include "progress/readers/ports/port_save_readers.hpp"
#include "progress/readers/ports/save_fields.hpp"
#include "progress/readers/save_bytes.hpp"
#include "text/ascii_case.hpp"

namespace progress::ports {

namespace {

constexpr std::string_view NOT_MM7 = "Expected a Might and Magic VII LOD save.";
constexpr std::string_view BAD_ENTRY = "Invalid MM7 save entry.";
constexpr std::uint64_t ENTRY_BYTES = 32;
constexpr std::uint64_t HEADER_BIN_BYTES = 100;
constexpr std::uint64_t PARTY_BIN_BYTES = 90'680;
constexpr std::uint64_t MEMBER_BYTES = 6'972;
constexpr std::uint64_t FIRST_MEMBER = 2'676;

// The bytes start at the entry table and also hold the entries' data, so offsets in an entry count
// from here and not from the start of the file.
struct Directory {
  Bytes bytes;
  std::uint64_t entries = 0;
};

Status check_archive_header(Bytes bytes) {
  if (bytes.size() < 4) return fail("Truncated game save.");
  if (!bytes_spell(bytes, 0, "LOD") || bytes[3] != 0) return fail(std::string(NOT_MM7));
  if (bytes.size() < 84) return fail("Truncated game save.");
  if (TRY(decode_save_identity(bytes.subspan(4, 80))) != "MMVII") return fail(std::string(NOT_MM7));
  if (TRY(read_save_u32_at(bytes, 172)) != 1) return fail(std::string(NOT_MM7));
  return {};
}

Result<Directory> read_directory(Bytes bytes) {
  const std::uint64_t offset = TRY(read_save_u32_at(bytes, 272));
  const std::uint64_t size = TRY(read_save_u32_at(bytes, 276));
  const std::uint64_t count = TRY(read_save_u16_at(bytes, 284));
  // An offset below 288 would place the directory over the header fields just read. The table must
  // fit the stated size: 3 entries need at least 96 bytes.
  if (offset < 288 || count < 1 || count > 4'096 || ENTRY_BYTES * count > size)
    return fail("Invalid MM7 save directory.");
  return Directory{TRY(read_save_bytes_at(bytes, offset, size)), count};
}

// Entry name (lower-cased, ASCII letters only) → data; of two entries with
// one name the first counts.
Result<std::map<std::string, Bytes>> read_entries(const Directory& directory) {
  const Bytes records =
      TRY(read_save_bytes_at(directory.bytes, 0, ENTRY_BYTES * directory.entries));
  std::map<std::string, Bytes> entries;
  for (std::uint64_t i = 0; i < directory.entries; ++i) {
    const Bytes entry = records.subspan(ENTRY_BYTES * i, ENTRY_BYTES);
    // The name needs its zero byte within the 16 bytes, so it has at most 15 bytes of text. Every
    // entry is checked, and a bad one fails the read even if its data is not used.
    const std::string name = text::ascii_lower(TRY(decode_save_identity(entry.first(16))));
    if (name.empty() || TRY(read_save_u16_at(entry, 28)) != 0) return fail(std::string(BAD_ENTRY));
    const std::uint64_t data_offset = TRY(read_save_u32_at(entry, 16));
    if (data_offset < ENTRY_BYTES * directory.entries)
      return fail("MM7 save data overlaps its directory.");
    const Bytes data =
        TRY(read_save_bytes_at(directory.bytes, data_offset, TRY(read_save_u32_at(entry, 20))));
    entries.emplace(name, data);
  }
  return entries;
}

Status check_location(Bytes header) {
  const std::string location =
      text::ascii_lower(TRY(decode_save_identity(TRY(read_save_bytes_at(header, 20, 20)))));
  if (!(location.size() >= 4 && (location.ends_with(".odm") || location.ends_with(".blv"))))
    return fail("MM7 save location is invalid.");
  return {};
}

Result<ProgressProfile> read_party(Bytes party) {
  // The highest level accepted below, so it can stand as the start value: levels 12, 9, 15 and 10
  // give 9, and four members at 1,000 give 1,000.
  std::uint64_t lowest = 1'000;
  for (std::uint64_t m = 0; m < 4; ++m) {
    const Bytes member =
        TRY(read_save_bytes_at(party, FIRST_MEMBER + MEMBER_BYTES * m, MEMBER_BYTES));
    const std::uint64_t level = TRY(read_save_u16_at(member, 50));
    if (level < 1 || level > 1'000 || member[0] == 0 || member[17] > 35)
      return fail("Invalid MM7 party member.");
    lowest = std::min(lowest, level);
  }
  std::uint64_t taverns = 0;
  // Each of the 13 bytes must be 0 or 1, which makes their sum the number of bytes set, 0 to 13.
  for (std::uint8_t result : TRY(read_save_bytes_at(party, 1'957, 13))) {
    if (result > 1) return fail("Invalid MM7 Arcomage results.");
    taverns += result;
  }
  const std::uint64_t gold = TRY(read_save_u32_at(party, 1'844));
  return ProgressProfile{{"arcomageTaverns", taverns}, {"gold", gold}, {"partyLevel", lowest}};
}

}  // namespace

Result<std::vector<ProgressProfile>> read_mm7_lod_save(std::span<const std::uint8_t> bytes) {
  TRY(check_archive_header(bytes));
  const auto entries = TRY(read_entries(TRY(read_directory(bytes))));
  const auto header = entries.find("header.bin");
  if (header == entries.end()) return fail("MM7 save header is missing.");
  const auto party = entries.find("party.bin");
  if (party == entries.end()) return fail("MM7 party data is missing.");
  // Exact sizes guarantee that the fixed offsets used in both entries lie inside them; the last
  // party member ends at 30,564. The clock entry only has to exist, and its content is not read.
  if (header->second.size() != HEADER_BIN_BYTES || party->second.size() != PARTY_BIN_BYTES ||
      !entries.contains("clock.bin"))
    return fail("Unsupported MM7 save structures.");
  TRY(check_location(header->second));
  return std::vector<ProgressProfile>{TRY(read_party(party->second))};
}

}  // namespace progress::ports
