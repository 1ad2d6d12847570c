/*
 * Lays out saves mostly by starting from a zero-filled buffer and writing fields at set offsets,
 * so whatever a builder leaves alone stays zero. Where a format carries a checksum, the data goes
 * in first and the check bytes are worked out last, from what the image then holds. The builders
 * share no state, and put_mm_slot alone edits the caller's image in place. High-score records vary
 * in length, so that builder appends instead.
 */
#include "support/saves/fixed_saves.hpp"

#include <algorithm>
#include <bit>

namespace test_support::saves {

namespace {

// The 16-bit byte sum of `count` bytes from `from`, leaving out the stored
// checksum's two bytes at 4,106 and 4,107 of the slot.
std::uint32_t slot_sum(const Bytes& image, std::size_t slot, std::size_t count) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (i != 4'106 && i != 4'107) sum += image[slot + i];
  return sum & 0xFFFF;
}

}  // namespace

void put_mm_slot(Bytes& image, std::size_t k, std::uint16_t health, std::uint32_t quest_items,
                 FlashCheck check) {
  const std::size_t j = k * MM_SLOT_BYTES;
  put_text(image, j + 36, "ZELDA3");
  put_be(image, j + 52, health, 2);
  put_be(image, j + 188, quest_items, 4);
  if (check == FlashCheck::b) {
    // A byte inside check B's area but past check A's, so only check B holds.
    if (slot_sum(image, j, 15'520) == slot_sum(image, j, 4'106)) ++image[j + 5'000];
    // The sum covers 15,520 bytes from the slot's start, 7,328 of them in the next slot. In a full
    // 131,072-byte image, k can therefore be at most 14 for check B.
    put_be(image, j + 4'106, slot_sum(image, j, 15'520), 2);
  } else {
    put_be(image, j + 4'106, slot_sum(image, j, 4'106), 2);
  }
}

Bytes mm_flash_image() {
  Bytes image(MM_FLASH_BYTES, 0);
  put_mm_slot(image, 0);
  return image;
}

Bytes word_reversed(Bytes image) {
  // Whole groups only: one to three bytes left over at the end keep their order.
  for (std::size_t i = 0; i + 4 <= image.size(); i += 4)
    std::reverse(image.begin() + static_cast<std::ptrdiff_t>(i),
                 image.begin() + static_cast<std::ptrdiff_t>(i + 4));
  return image;
}

Bytes kart_eeprom(std::optional<KartBlock> at384, std::optional<KartBlock> at504) {
  Bytes image(512, 0);
  for (auto [at, block] :
       {std::pair{std::size_t{384}, at384}, std::pair{std::size_t{504}, at504}}) {
    if (!block) continue;
    std::copy(block->begin(), block->end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    const auto& b = *block;
    // The default block FF 0F 00 00 01 sums to 255 + 30 + 5 = 290, which wraps to 34, so bytes 6
    // and 7 become 59 and 149.
    const unsigned e = (b[0] + 2u * b[1] + 3u * b[2] + 4u * b[3] + 5u * b[4]) & 0xFF;
    image[at + 6] = static_cast<std::uint8_t>(e + 25);
    image[at + 7] = static_cast<std::uint8_t>(e + 115);
  }
  return image;
}

std::uint8_t starship_checksum(const Bytes& image, std::size_t copy_at) {
  std::uint8_t c = 0;
  for (std::size_t i = 0; i < 254; ++i)
    c = std::rotl(static_cast<std::uint8_t>(c ^ image[copy_at + i]), 1);
  return c;
}

Bytes starship_eeprom(std::optional<StarshipStatus> copy0, std::optional<StarshipStatus> copy1) {
  Bytes image(512, 0);
  for (auto [at, status] : {std::pair{std::size_t{0}, copy0}, std::pair{std::size_t{256}, copy1}}) {
    if (!status) continue;
    std::copy(status->begin(), status->end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    image[at + 20] = 1;
    image[at + 21] = 99;
    // Bytes 20 and 21 are under the checksum, so they must be set before it. Byte 255 lies outside
    // the 254 summed bytes.
    image[at + 254] = starship_checksum(image, at);
    image[at + 255] = 0x95;
  }
  return image;
}

Bytes u32_record(const std::vector<std::uint32_t>& values, std::size_t bytes) {
  Bytes out(bytes, 0);
  for (std::size_t i = 0; i < values.size(); ++i) put_le(out, 4 * i, values[i], 4);
  return out;
}

Bytes darkforces_pilot(const std::vector<std::optional<PilotMissions>>& records) {
  Bytes file(14'943, 0);
  put_text(file, 0, "PCF");
  file[3] = 0x12;
  file[4] = 0x0E;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (!records[r]) continue;
    // The file has room for 14 records: 5 + 14 × 1,067 = 14,943. An unused one is skipped but
    // keeps its place as zeros.
    const std::size_t at = 5 + 1'067 * r;
    put_text(file, at, "KYLE");
    std::copy(records[r]->begin(), records[r]->end(),
              file.begin() + static_cast<std::ptrdiff_t>(at + 41));
  }
  return file;
}

Bytes cavestory_profile(std::uint16_t max_life,
                        const std::vector<std::pair<std::uint32_t, std::uint32_t>>& weapons,
                        std::size_t size) {
  Bytes file(size, 0);
  put_text(file, 0, "Do041220");
  put_le(file, 28, max_life, 2);
  for (std::size_t s = 0; s < weapons.size(); ++s) {
    put_le(file, 56 + 20 * s, weapons[s].first, 4);
    put_le(file, 60 + 20 * s, weapons[s].second, 4);
  }
  put_text(file, 536, "FLAG");
  // The writes above grow the buffer when a small size is asked for, so this cuts it back: size
  // 100 gives a truncated file without FLAG.
  file.resize(size);
  return file;
}

Bytes openrct2_scores(std::uint32_t version, const std::vector<ScenarioRecord>& records) {
  Bytes file;
  append_le(file, version, 4);
  append_le(file, records.size(), 4);
  for (const auto& record : records) {
    append_text(file, record.identity);
    file.push_back(0);
    append_text(file, record.name);
    file.push_back(0);
    // The tail is filler of a version-dependent length. The default version 2 file takes 8 + 17 +
    // 4 + 16 = 45 bytes.
    file.resize(file.size() + (version == 1 ? 12 : 16), 0x11);
  }
  return file;
}

}  // namespace test_support::saves
