/*
 * Validates an OpenGOAL save bank and extracts its progress values. The exact file size selects
 * the game, and with it the split into a header, a payload and a trailer that repeats the header.
 * Header copies, payload hash and preview must all agree before a progress value is read, and the
 * values then come from the payload, which the hash covers. All three games yield completion and
 * game version; the first also yields three collectible counts.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "progress/readers/ports/opengoal_bank.hpp"
#include "progress/readers/ports/port_save_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress::ports {

namespace {

constexpr std::uint64_t HEADER_BYTES = 1'024;
constexpr std::uint32_t BANK_MAGIC = 0x1234'5678;
constexpr std::uint32_t CHECKSUM_KEY = 0xEDD1'E666;
constexpr std::uint64_t PREVIEW_AT = 12;
constexpr std::uint64_t PREVIEW_BYTES = 64;
constexpr std::uint64_t PAYLOAD_PREVIEW_AT = 16;
// A little above 100 % (bit pattern 0x42C80083), as the games round it.
const float MAX_OPENGOAL_COMPLETION = std::bit_cast<float>(0x42C8'0083u);

struct BankGame {
  std::uint64_t file_bytes;
  std::uint64_t game_version;
  std::uint64_t payload_bytes;
  std::uint32_t payload_word;
};

// Each file size is the payload size plus 2,048 bytes for header and trailer. The reader cuts its
// spans from these numbers without a further bounds check, so the sum must hold for a new row too.
constexpr BankGame BANK_GAMES[] = {
    {67'584, 1, 65'536, 1},    // Jak and Daxter
    {133'120, 2, 131'072, 3},  // Jak II
    {124'928, 3, 122'880, 4},  // Jak 3
};

std::optional<BankGame> game_of_size(std::uint64_t size) {
  for (const auto& game : BANK_GAMES)
    if (game.file_bytes == size) return game;
  return std::nullopt;
}

bool same_bytes(Bytes a, Bytes b) {
  return std::ranges::equal(a, b);
}

Result<std::uint64_t> read_collectible(Bytes payload, std::uint64_t preview_offset, float max) {
  const double value = TRY(read_opengoal_progress_value(payload, preview_offset, max));
  // The range check has already run, so the value is finite and between 0 and max, and the cast
  // below cannot overflow.
  if (std::floor(value) != value) return fail("OpenGOAL collectible count is not integral.");
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::uint32_t opengoal_payload_hash(Bytes payload) {
  std::uint32_t hash = 0;
  for (std::size_t i = 0; i + 4 <= payload.size(); i += 4) {
    const std::uint32_t word = load_le32(payload, i);
    // Copies the top bit across the whole word before the shift drops it. With two zero words the
    // hash goes from 0 to 0x12345678 and then to 0x365CFA88; the order of the words matters.
    const std::uint32_t carry = (hash & 0x8000'0000u) ? 0xFFFF'FFFFu : 0;
    hash = (hash << 1) ^ carry ^ word ^ BANK_MAGIC;
  }
  return hash;
}

Result<double> read_opengoal_progress_value(Bytes payload, std::uint64_t preview_offset,
                                            float max) {
  const std::uint32_t bits = TRY(read_save_u32_at(payload, PAYLOAD_PREVIEW_AT + preview_offset));
  const float value = std::bit_cast<float>(bits);
  // NaN compares false with both bounds, so without the finite check it would pass.
  if (!std::isfinite(value) || value < 0 || value > max)
    return fail("Invalid OpenGOAL saved progress value.");
  return static_cast<double>(value);
}

Result<std::vector<ProgressProfile>> read_opengoal_banks(std::span<const std::uint8_t> bytes) {
  const auto game = game_of_size(bytes.size());
  if (!game)
    return fail(
        "Unsupported OpenGOAL save-bank size. Choose the folder containing "
        "bank0.bin\xE2\x80\x93"
        "bank7.bin.");
  const Bytes header = bytes.first(HEADER_BYTES);
  const Bytes payload = bytes.subspan(HEADER_BYTES, game->payload_bytes);
  const Bytes trailer = bytes.subspan(HEADER_BYTES + game->payload_bytes, HEADER_BYTES);
  const std::uint32_t identity = TRY(read_save_u32_at(header, 0));
  if (identity == 0 || !same_bytes(trailer, header) ||
      TRY(read_save_u32_at(header, 8)) != BANK_MAGIC ||
      TRY(read_save_u32_at(header, 1'020)) != identity ||
      TRY(read_save_u32_at(payload, 4)) != game->payload_word)
    return fail("OpenGOAL bank has mismatched headers, identity or save counters.");
  if ((TRY(read_save_u32_at(header, 4)) ^ opengoal_payload_hash(payload)) != CHECKSUM_KEY ||
      !same_bytes(header.subspan(PREVIEW_AT, PREVIEW_BYTES),
                  payload.subspan(PAYLOAD_PREVIEW_AT, PREVIEW_BYTES)))
    return fail("OpenGOAL bank checksum or progress preview does not match its saved payload.");
  // The 80 bytes are the 16 before the preview plus its 64, so for the first game the stored
  // length may be at most 65,456.
  if (TRY(read_save_u32_at(payload, 12)) > game->payload_bytes - 80)
    return fail("Invalid OpenGOAL saved payload length.");
  const bool jak1 = game->game_version == 1;
  // The preview layout differs by game: offset 12 holds completion in the later two games but the
  // scout fly count in the first.
  const double completion =
      TRY(read_opengoal_progress_value(payload, jak1 ? 16 : 12, MAX_OPENGOAL_COMPLETION));
  // Hundredths of a percent, rounded down: 45.678 becomes 4567. The largest accepted completion,
  // about 100.001, still gives 10000.
  ProgressProfile profile{
      {"completionBasisPoints", static_cast<std::uint64_t>(std::floor(completion * 100))},
      {"gameVersion", game->game_version}};
  if (jak1) {
    profile["powerCells"] = TRY(read_collectible(payload, 4, 101));
    profile["orbs"] = TRY(read_collectible(payload, 8, 2'000));
    profile["scoutFlies"] = TRY(read_collectible(payload, 12, 112));
  }
  return std::vector<ProgressProfile>{std::move(profile)};
}

}  // namespace progress::ports
