/*
 * Runs binary saves through two readers and checks that each kind of damage gives the right
 * failure text. Each reader test starts from a valid save made by the support builders and changes
 * fields or bytes in copies of it, so that a row reaches the check it is about. read() picks the
 * reader by id, and describe() brings the result and the expectation into one comparable form. Two
 * smaller tests cover the shared field helpers and the bank hash by themselves. A bank whose
 * payload is edited has to be sealed again, or the checksum failure hides the check under test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "progress/readers/ports/opengoal_bank.hpp"
#include "progress/readers/ports/save_fields.hpp"
#include "progress/readers/save_reading.hpp"
#include "support/saves/port_saves.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;

// One text for several faults: a wrong signature byte, a wrong identity and a wrong header word
// all end here.
constexpr std::string_view NOT_MM7 = "Expected a Might and Magic VII LOD save.";

TEST(SaveFields, ReadInsideTheBytesOnly) {
  const Bytes bytes{1, 2, 3, 4};
  // Values are little-endian: the bytes 1, 2, 3, 4 read as 0x04030201.
  EXPECT_EQ(progress::ports::read_save_u32_at(bytes, 0).value(), 0x04030201u);
  EXPECT_EQ(progress::ports::read_save_u16_at(bytes, 2).value(), 0x0403u);
  EXPECT_EQ(progress::ports::read_save_u16_at(bytes, 3).error(), "Truncated game save.");
  // An empty read exactly at the end is allowed, since 4 + 0 does not pass the size of 4.
  EXPECT_EQ(progress::ports::read_save_bytes_at(bytes, 4, 0).value().size(), 0u);
  EXPECT_EQ(progress::ports::read_save_bytes_at(bytes, UINT64_MAX, 2).error(),
            "Save offset overflow.");
  // 2 + (UINT64_MAX - 1) is 2^64 and would wrap to 0, which looks in bounds, so the overflow has
  // to be caught before the end is compared with the size.
  EXPECT_EQ(progress::ports::read_save_bytes_at(bytes, 2, UINT64_MAX - 1).error(),
            "Save offset overflow.");
  // Decoding stops at the first NUL, so the 0xFF behind it does no harm. Without a NUL the
  // identity is refused even though every byte is a letter.
  EXPECT_EQ(progress::ports::decode_save_identity(Bytes{'M', 0, 0xFF}).value(), "M");
  EXPECT_EQ(progress::ports::decode_save_identity(Bytes{'M', 'M'}).error(),
            "Unterminated save identity.");
  // 0xC3 opens a two-byte UTF-8 sequence, and the NUL ends the text before its second byte.
  EXPECT_EQ(progress::ports::decode_save_identity(Bytes{0xC3, 0}).error(),
            "Invalid save identity encoding.");
}

// The bytes are taken by value, so the caller's save stays as it was and can serve the next row.
Bytes changed(Bytes bytes, std::size_t at, std::uint64_t value, unsigned width) {
  put_le(bytes, at, value, width);
  return bytes;
}

// The offset of entry i's record in lod_archive()'s output.
constexpr std::size_t entry_at(std::size_t i) {
  // Records are 32 bytes each. The rows below change the data offset at +16, the data length at
  // +20 and a field at +28 that must be zero.
  return LOD_DIRECTORY_AT + 32 * i;
}

TEST(Mm7LodSave, ReadsThePartyFromTheArchive) {
  // What the builders' default party reads as; rows that should make no difference expect exactly
  // this.
  const ProgressProfile party{{"arcomageTaverns", 2}, {"gold", 5'000}, {"partyLevel", 7}};
  auto entries = mm7_entries();
  // The entries are header.bin, party.bin and clock.bin at 0, 1 and 2. One is swapped in a copy
  // and the archive is built anew, so its directory fits the new sizes.
  const auto replaced = [&](std::size_t i, LodEntry entry) {
    auto copy = entries;
    copy[i] = std::move(entry);
    return lod_archive(copy);
  };
  Mm7Party rich;
  rich.gold = 0xFFFF'FFFF;
  // All four members get the same level, so partyLevel is 1,000 however the levels are combined.
  rich.levels = {1'000, 1'000, 1'000, 1'000};
  rich.arcomage.fill(1);
  Mm7Party level0;
  level0.levels[2] = 0;
  Mm7Party level1001;
  level1001.levels[0] = 1'001;
  Mm7Party arcomage2;
  // Index 12 is the last of the thirteen results. Each may be 0 or 1, so 2 is refused even in the
  // last place.
  arcomage2.arcomage[12] = 2;
  Bytes nameless_member = mm7_party_bin();
  // Members start at 2,676 in party.bin and are 6,972 bytes apart, so this clears the first byte
  // of the second member's name. A check of the first member alone would miss it.
  nameless_member[2'676 + 6'972] = 0;
  Bytes member36 = mm7_party_bin();
  member36[2'676 + 17] = 36;
  // Its values differ from the default party's, so picking the second party.bin would show in the
  // profile.
  Bytes second_party = mm7_party_bin(rich);
  Bytes with_identity_80(mm7_save());
  // Fills the whole identity field, bytes 4 to 83, and leaves no room for a NUL.
  std::fill_n(with_identity_80.begin() + 4, 80, 'M');
  const Bytes save = mm7_save();
  // The directory rows work with three records, 3 * 32 = 96 bytes: a directory size of 95 cannot
  // hold them, and a data offset of 95, counted from the directory, falls inside them. The cuts at
  // 83 and 84 bytes lie just before and just at the end of the identity field, and both are
  // truncated. party.bin must have its exact size, so 90,681 bytes is one too many.
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"a save", save, Profiles{party}},
      {"largest values", mm7_save(rich),
       Profiles{{{"arcomageTaverns", 13}, {"gold", 0xFFFF'FFFF}, {"partyLevel", 1'000}}}},
      {"upper-case names",
       [&] {
         // Entry names are matched without regard to case.
         auto copy = entries;
         copy[0].name = "HEADER.BIN";
         copy[2].name = "Clock.Bin";
         return lod_archive(copy);
       }(),
       Profiles{party}},
      {"first of two party.bin",
       [&] {
         auto copy = entries;
         copy.push_back({"party.bin", second_party});
         return lod_archive(copy);
       }(),
       Profiles{party}},
      {"upper-case .ODM", replaced(0, {"header.bin", mm7_header_bin("OUT02.ODM")}),
       Profiles{party}},
      {".blv", replaced(0, {"header.bin", mm7_header_bin("d01.blv")}), Profiles{party}},
      {"identity one letter short",
       [&] {
         // The identity occupies bytes 4 to 8, so a NUL at 8 drops its last letter; the next row
         // overwrites the NUL at 9 and makes it one letter longer.
         Bytes b = save;
         b[8] = 0;
         return b;
       }(),
       fail(std::string(NOT_MM7))},
      {"identity one letter long",
       [&] {
         Bytes b = save;
         b[9] = 'I';
         return b;
       }(),
       fail(std::string(NOT_MM7))},
      {"signature's fourth byte",
       [&] {
         Bytes b = save;
         b[3] = 'X';
         return b;
       }(),
       fail(std::string(NOT_MM7))},
      {"signature",
       [&] {
         Bytes b = save;
         b[0] = 'l';
         return b;
       }(),
       fail(std::string(NOT_MM7))},
      {"3 bytes", Bytes(save.begin(), save.begin() + 3), fail("Truncated game save.")},
      {"83 bytes", Bytes(save.begin(), save.begin() + 83), fail("Truncated game save.")},
      {"84 bytes", Bytes(save.begin(), save.begin() + 84), fail("Truncated game save.")},
      {"identity without NUL", with_identity_80, fail("Unterminated save identity.")},
      {"header word 2", changed(save, 172, 2, 4), fail(std::string(NOT_MM7))},
      {"directory at 287", changed(save, 272, 287, 4), fail("Invalid MM7 save directory.")},
      {"no entries", changed(save, 284, 0, 2), fail("Invalid MM7 save directory.")},
      {"4,097 entries", changed(save, 284, 4'097, 2), fail("Invalid MM7 save directory.")},
      {"directory smaller than its records", changed(save, 276, 95, 4),
       fail("Invalid MM7 save directory.")},
      {"directory past the file", changed(save, 276, save.size(), 4), fail("Truncated game save.")},
      {"data inside the records", changed(save, entry_at(1) + 16, 95, 4),
       fail("MM7 save data overlaps its directory.")},
      {"data past the directory", changed(save, entry_at(2) + 20, 1'000'000, 4),
       fail("Truncated game save.")},
      {"empty name", replaced(2, {"", Bytes(4, 0)}), fail("Invalid MM7 save entry.")},
      {"field 28 set", changed(save, entry_at(0) + 28, 1, 2), fail("Invalid MM7 save entry.")},
      {"name without NUL", replaced(2, {std::string(16, 'c'), {}}),
       fail("Unterminated save identity.")},
      {"name not UTF-8", replaced(2, {"\xFF", {}}), fail("Invalid save identity encoding.")},
      {"no header.bin", replaced(0, {"notes.txt", {}}), fail("MM7 save header is missing.")},
      {"no party.bin", replaced(1, {"notes.txt", {}}), fail("MM7 party data is missing.")},
      {"no clock.bin", replaced(2, {"notes.txt", {}}), fail("Unsupported MM7 save structures.")},
      {"header.bin of 99 bytes", replaced(0, {"header.bin", Bytes(99, 0)}),
       fail("Unsupported MM7 save structures.")},
      {"party.bin one byte long", replaced(1, {"party.bin", Bytes(90'681, 0)}),
       fail("Unsupported MM7 save structures.")},
      {".txt", replaced(0, {"header.bin", mm7_header_bin("out01.txt")}),
       fail("MM7 save location is invalid.")},
      {"just odm", replaced(0, {"header.bin", mm7_header_bin("odm")}),
       fail("MM7 save location is invalid.")},
      {"location without NUL", replaced(0, {"header.bin", mm7_header_bin(std::string(20, 'a'))}),
       fail("Unterminated save identity.")},
      {"level 0", mm7_save(level0), fail("Invalid MM7 party member.")},
      {"level 1,001", mm7_save(level1001), fail("Invalid MM7 party member.")},
      {"nameless member", replaced(1, {"party.bin", nameless_member}),
       fail("Invalid MM7 party member.")},
      {"member byte 36", replaced(1, {"party.bin", member36}), fail("Invalid MM7 party member.")},
      {"Arcomage byte 2", mm7_save(arcomage2), fail("Invalid MM7 Arcomage results.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("mm7-lod", c.file)), describe(c.expected)) << c.name;
}

// Fixes the hash to exact values. The second call covers both words, because the payload is
// extended and not replaced.
TEST(OpenGoalBank, PayloadHashMatchesTheWorkedExample) {
  Bytes payload;
  append_le(payload, 0x8000'0000u, 4);
  EXPECT_EQ(progress::ports::opengoal_payload_hash(payload), 0x9234'5678u);
  append_le(payload, 1, 4);
  EXPECT_EQ(progress::ports::opengoal_payload_hash(payload), 0xC9A3'0576u);
}

// Writes a 32-bit value at an offset within the payload. Sealing must come after the write: it
// brings the header and trailer into line with the new payload, so the reader gets as far as the
// changed value.
Bytes bank_with(std::size_t payload_at, std::uint32_t value) {
  Bytes file = opengoal_bank();
  put_le(file, OPENGOAL_PAYLOAD_AT + payload_at, value, 4);
  seal_opengoal_bank(file);
  return file;
}

// The raw bit pattern of the float, because the payload is written as integers.
std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(OpenGoalBank, ChecksTheBankBeforeItsProgress) {
  // The literal is split after \x93 because a hex escape takes in as many hex digits as follow,
  // and the b and a of "bank" are hex digits.
  const std::string size_text =
      "Unsupported OpenGOAL save-bank size. Choose the folder containing bank0.bin\xE2\x80\x93"
      "bank7.bin.";
  const std::string mismatched = "OpenGOAL bank has mismatched headers, identity or save counters.";
  const std::string checksum =
      "OpenGOAL bank checksum or progress preview does not match its saved payload.";
  const std::string invalid_value = "Invalid OpenGOAL saved progress value.";
  // Completion is kept in hundredths of a percent, so 5,725 is 57.25. Games 2 and 3 report only
  // the completion and the version.
  const ProgressProfile jak1{{"completionBasisPoints", 5'725},
                             {"gameVersion", 1},
                             {"orbs", 1'200},
                             {"powerCells", 45},
                             {"scoutFlies", 60}};
  const auto jak1_with = [&](std::uint64_t basis_points, std::uint64_t cells) {
    ProgressProfile p = jak1;
    p["completionBasisPoints"] = basis_points;
    p["powerCells"] = cells;
    return p;
  };
  const Bytes bank = opengoal_bank();
  // Changes one byte without sealing, and the sum wraps at 256. At size - 1,000 it hits only the
  // trailer, so the two header copies differ; in the payload it breaks the checksum.
  const auto edited = [&](std::size_t at, std::uint8_t delta) {
    Bytes b = bank;
    b[at] = static_cast<std::uint8_t>(b[at] + delta);
    return b;
  };
  const std::size_t p = OPENGOAL_PAYLOAD_AT;
  // 0x42C80000 is 100.0 and each step there is 2^-17. The largest accepted value is 131 steps
  // higher, about 100.000999, and still gives 10,000; the next, about 100.001007, is refused.
  // Negative zero counts as 0. 112.5 flies are both too many and fractional, and get the range
  // text, so the range is checked before the fraction. 45.5 cells are in range and get the other
  // text.
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"Jak and Daxter", bank, Profiles{jak1}},
      {"Jak II", opengoal_bank({.game = 2, .completion = 99.5f}),
       Profiles{{{"completionBasisPoints", 9'950}, {"gameVersion", 2}}}},
      {"Jak 3", opengoal_bank({.game = 3, .completion = 0.0f}),
       Profiles{{{"completionBasisPoints", 0}, {"gameVersion", 3}}}},
      {"completion 100", bank_with(32, bits(100.0f)), Profiles{jak1_with(10'000, 45)}},
      {"completion at the maximum", bank_with(32, 0x42C8'0083), Profiles{jak1_with(10'000, 45)}},
      {"completion past the maximum", bank_with(32, 0x42C8'0084), fail(invalid_value)},
      {"completion 100.5", bank_with(32, bits(100.5f)), fail(invalid_value)},
      {"completion NaN", bank_with(32, 0x7FC0'0000), fail(invalid_value)},
      {"completion infinite", bank_with(32, 0x7F80'0000), fail(invalid_value)},
      {"completion negative", bank_with(32, bits(-0.5f)), fail(invalid_value)},
      {"completion negative zero", bank_with(32, 0x8000'0000), Profiles{jak1_with(0, 45)}},
      {"cells 45.5", bank_with(20, bits(45.5f)),
       fail("OpenGOAL collectible count is not integral.")},
      {"cells negative zero", bank_with(20, 0x8000'0000), Profiles{jak1_with(5'725, 0)}},
      {"cells 102", bank_with(20, bits(102.0f)), fail(invalid_value)},
      {"orbs 2,001", bank_with(24, bits(2'001.0f)), fail(invalid_value)},
      {"flies 112.5", bank_with(28, bits(112.5f)), fail(invalid_value)},
      {"payload length at the limit", bank_with(12, 65'536 - 80), Profiles{jak1}},
      {"payload length past the limit", bank_with(12, 65'536 - 79),
       fail("Invalid OpenGOAL saved payload length.")},
      {"67,585 bytes",
       [&] {
         // The bank is 67,584 bytes: a 1,024-byte header, 65,536 bytes of payload and a 1,024-byte
         // trailer. One byte more is refused by size alone.
         Bytes b = bank;
         b.push_back(0);
         return b;
       }(),
       fail(size_text)},
      {"empty", Bytes{}, fail(size_text)},
      {"trailer differs in one byte", edited(bank.size() - 1'000, 1), fail(mismatched)},
      {"identity 0", opengoal_bank({.identity = 0}), fail(mismatched)},
      {"second identity copy",
       [&] {
         Bytes b = bank;
         // The second identity copy is the last word of the header and of the trailer. Both are
         // changed alike, so the two still agree and only the comparison of the identities can
         // fail.
         put_le(b, 1'020, 7, 4);
         put_le(b, b.size() - 4, 7, 4);
         return b;
       }(),
       fail(mismatched)},
      {"magic",
       [&] {
         Bytes b = bank;
         b[8] ^= 1;
         b[b.size() - 1'024 + 8] ^= 1;
         return b;
       }(),
       fail(mismatched)},
      {"payload word", bank_with(4, 3), fail(mismatched)},
      {"checksum",
       [&] {
         Bytes b = bank;
         // The checksum word is changed in the header and the trailer alike; changing one of them
         // would give the mismatch text instead.
         b[4] ^= 1;
         b[b.size() - 1'024 + 4] ^= 1;
         return b;
       }(),
       fail(checksum)},
      {"payload changed after sealing", edited(p + 5'000, 1), fail(checksum)},
      {"preview",
       [&] {
         Bytes b = bank;
         // Offset 12 lies in the progress preview, which has to agree with the payload even when
         // the checksum is right.
         b[12] ^= 1;
         b[b.size() - 1'024 + 12] ^= 1;
         return b;
       }(),
       fail(checksum)},
      // Broken in two places: the first check's text.
      {"identity 0 and a bad checksum",
       [] {
         Bytes b = opengoal_bank({.identity = 0});
         // Flips a payload bit after sealing, so the checksum is wrong too; the identity text wins
         // because the headers are checked first.
         b[1'024 + 9] ^= 1;
         return b;
       }(),
       fail(mismatched)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("opengoal-bank", c.file)), describe(c.expected)) << c.name;
}

}  // namespace
