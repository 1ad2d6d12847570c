/*
 * Feeds save images of fixed layout to their readers and compares the profiles, or the exact
 * failure text, with what is expected. Helpers build a valid image, and a test then changes single
 * bytes, lengths or values to land on either side of a limit. Most tests loop over a table whose
 * rows hold a Result, and describe() is applied to both sides so that successes and refusals go
 * through one comparison. Some expected profiles are worked out by small functions here,
 * independently of the readers.
 */
#include <gtest/gtest.h>

#include <string>

#include "save_reading.hpp"
#include "support/saves/fixed_saves.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;

constexpr std::string_view NO_MM_SLOT =
    "No initialized Majora's Mask save with a valid game checksum was found.";

ProgressProfile mm_profile(std::uint64_t health, std::uint64_t quest) {
  return {{"healthCapacity", health}, {"questItems", quest}};
}

// The reader looks for valid slots in the image as stored, and tries it word-reversed only if that
// finds none. Each valid slot gives one profile.
TEST(MajorasMaskFlash, FindsValidSlotsAsStoredOrWordReversed) {
  Bytes check_b(MM_FLASH_BYTES, 0);
  put_mm_slot(check_b, 3, 64, 9, FlashCheck::b);
  // Check B is accepted in slot 3 but not in slot 15, the last one, so this image counts as having
  // no slot.
  Bytes last_b(MM_FLASH_BYTES, 0);
  put_mm_slot(last_b, 15, 64, 9, FlashCheck::b);
  // Profiles follow the slot index: slot 0 with health 48 comes first, then slot 5 with 320,
  // although slot 5 is written first here.
  Bytes two(MM_FLASH_BYTES, 0);
  put_mm_slot(two, 5, 320, 2);
  put_mm_slot(two, 0, 48, 1);
  Bytes reversed_only(MM_FLASH_BYTES, 0);
  put_mm_slot(reversed_only, 2, 100, 5);
  // The whole image is reversed, so slot 2 fails as stored and is found only on the second
  // attempt.
  reversed_only = word_reversed(reversed_only);
  // Slot 0 valid as stored, slot 2 valid only word-reversed: pass 2 never runs.
  Bytes mixed = reversed_only;
  Bytes first(MM_FLASH_BYTES, 0);
  put_mm_slot(first, 0, 200, 3);
  // Replaces slot 0 alone and leaves the reversed slot 2 in place. Only the profile with 200 and 3
  // may come back.
  std::copy_n(first.begin(), MM_SLOT_BYTES, mixed.begin());
  Bytes bad_checksum = mm_flash_image();
  // Raising one byte without renewing the checksum is enough to lose the slot.
  ++bad_checksum[100];
  struct Case {
    const char* name;
    Bytes image;
    Result<Profiles> expected;
  } cases[] = {
      {"zero image", Bytes(MM_FLASH_BYTES, 0), fail(std::string(NO_MM_SLOT))},
      {"slot 0, check A", mm_flash_image(), Profiles{mm_profile(160, 0x30000)}},
      {"check B only", check_b, Profiles{mm_profile(64, 9)}},
      {"check B in the last slot", last_b, fail(std::string(NO_MM_SLOT))},
      {"two slots in slot order", two, Profiles{mm_profile(48, 1), mm_profile(320, 2)}},
      {"word-reversed", reversed_only, Profiles{mm_profile(100, 5)}},
      {"pass 1 found one", mixed, Profiles{mm_profile(200, 3)}},
      {"damaged checksum", bad_checksum, fail(std::string(NO_MM_SLOT))},
  };
  // The accepted range is 48 to 320, and both ends appear in the row with two slots. A value just
  // outside makes the slot invalid, which gives the general message and not one about health.
  for (auto health : {47, 321}) {
    Bytes image(MM_FLASH_BYTES, 0);
    put_mm_slot(image, 0, static_cast<std::uint16_t>(health));
    EXPECT_EQ(failure_of(read("mm-flash", image)), NO_MM_SLOT) << health;
  }
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("mm-flash", c.image)), describe(c.expected)) << c.name;
  // Length is judged before any slot: a zero image of the right size gets the message about slots,
  // while one byte more or less gets this one.
  for (std::size_t size : {MM_FLASH_BYTES - 1, MM_FLASH_BYTES + 1, std::size_t{0}})
    EXPECT_EQ(
        failure_of(read("mm-flash", Bytes(size, 0))),
        "Expected a 128 KiB Majora's Mask flash save; ROMs and save states are not supported.");
}

// Works out the expected profile from four packed bytes. It holds sixteen cup values, four gold
// counts and one total, which makes the 21 entries checked below.
ProgressProfile kart_profile(std::array<std::uint8_t, 4> classes) {
  ProgressProfile p;
  std::uint64_t golds = 0;
  for (int n = 0; n < 4; ++n) {
    std::uint64_t g = 0;
    for (int c = 0; c < 4; ++c) {
      // Each byte holds four values of two bits, the lowest bits first, and 3 counts as gold. 0x0F
      // gives 3, 3, 0, 0 and so two golds; 0xC3 gives 3, 0, 0, 3, also two.
      const std::uint64_t v = (classes[n] >> (2 * c)) & 3;
      p["cc" + std::to_string(n) + "cup" + std::to_string(c)] = v;
      g += v == 3;
    }
    p["cc" + std::to_string(n) + "golds"] = g;
    golds += g;
  }
  p["golds"] = golds;
  return p;
}

TEST(KartEeprom, ReadsEachBlockWithValidCheckBytes) {
  const std::string invalid = "The kart save checksum is invalid or unsupported.";
  // A block of zeros is valid only with its check bytes, 25 and 115 at offsets 6 and 7. Without
  // them the same image is the refused "no block" row, so an untouched file is not taken for a new
  // game.
  Bytes zero_block(512, 0);
  zero_block[384 + 6] = 25;
  zero_block[384 + 7] = 115;
  Bytes wrong_check = kart_eeprom();
  ++wrong_check[384 + 7];
  const auto only_zero = read("kart-eeprom", zero_block);
  ASSERT_TRUE(only_zero);
  ASSERT_EQ(only_zero->size(), 1u);
  EXPECT_EQ(only_zero->front().size(), 21u);
  EXPECT_EQ(only_zero->front(), kart_profile({0, 0, 0, 0}));
  // The counts checked next are written by hand, so that a mistake in kart_profile cannot hide
  // behind its own result.
  const ProgressProfile first = kart_profile({0xFF, 0x0F, 0, 0});
  EXPECT_EQ(first.at("cc0golds"), 4u);
  EXPECT_EQ(first.at("cc1golds"), 2u);
  EXPECT_EQ(first.at("golds"), 6u);
  // The two blocks start at 384 and 504, and either may be missing. The fifth KartBlock value
  // lands in byte 4 of its block: 3 is accepted in the row with both blocks and 4 is refused.
  struct Case {
    const char* name;
    Bytes image;
    Result<Profiles> expected;
  } cases[] = {
      {"block 384", kart_eeprom(), Profiles{first}},
      {"both blocks, 384 first",
       kart_eeprom(KartBlock{0xFF, 0x0F, 0, 0, 1}, KartBlock{0, 0, 0, 0xC3, 3}),
       Profiles{first, kart_profile({0, 0, 0, 0xC3})}},
      {"block 504 only", kart_eeprom(std::nullopt, KartBlock{1, 2, 3, 0, 0}),
       Profiles{kart_profile({1, 2, 3, 0})}},
      {"byte 4 is 4", kart_eeprom(KartBlock{0, 0, 0, 0, 4}), fail(invalid)},
      {"a wrong check byte", wrong_check, fail(invalid)},
      {"no block", Bytes(512, 0), fail(invalid)},
      {"511 bytes", Bytes(511, 0), fail("Expected SpaghettiKart's 512-byte EEPROM save.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("kart-eeprom", c.image)), describe(c.expected)) << c.name;
}

TEST(StarshipEeprom, ReadsEachCopyWithItsChecksum) {
  const std::string invalid = "The Starship save checksum is invalid or the format is unsupported.";
  // The checksum of an all-zero copy is 0x0095, stored high byte first at 254 and 255. The swapped
  // image has the same two bytes in the other order and must be refused.
  Bytes zeros(512, 0);
  zeros[255] = 0x95;
  Bytes swapped(512, 0);
  swapped[254] = 0x95;
  // Renews the checksum byte after the change, so that a refusal comes from the value and not from
  // a stale checksum.
  const auto with_byte = [](std::size_t at, std::uint8_t value) {
    Bytes image = starship_eeprom();
    image[at] = value;
    image[254] = starship_checksum(image, 0);
    return image;
  };
  const ProgressProfile zero{{"clears", 0}, {"expertMedals", 0}, {"medals", 0}};
  // 0xC8 has bits 7, 6 and 3; 0x80 bit 7; 0x40 bit 6.
  const ProgressProfile first{{"clears", 2}, {"expertMedals", 1}, {"medals", 2}};
  struct Case {
    const char* name;
    Bytes image;
    Result<Profiles> expected;
  } cases[] = {
      {"zero copy, 0x00 0x95", zeros, Profiles{zero}},
      {"zero copy, 0x95 0x00", swapped, fail(invalid)},
      {"copy 0", starship_eeprom(), Profiles{first}},
      {"both copies", starship_eeprom(StarshipStatus{0xC8, 0x80, 0x40}, StarshipStatus{0xFF, 0xFF}),
       Profiles{first, {{"clears", 2}, {"expertMedals", 2}, {"medals", 2}}}},
      {"byte 20 is 2", with_byte(20, 2), Profiles{first}},
      {"byte 20 is 3", with_byte(20, 3), fail(invalid)},
      {"byte 23 is 100", with_byte(23, 100), fail(invalid)},
      {"513 bytes", Bytes(513, 0), fail("Expected a 512-byte Starship EEPROM save.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("starship-eeprom", c.image)), describe(c.expected)) << c.name;
}

TEST(EngineAchievementRecords, CheckEveryValue) {
  // 64 values plus nativeCount make 65 entries.
  const auto udata = read("rsdk-udata", u32_record(std::vector<std::uint32_t>(64, 100), 768));
  ASSERT_TRUE(udata);
  EXPECT_EQ(udata->front().size(), 65u);
  EXPECT_EQ(udata->front().at("nativeCount"), 64u);
  EXPECT_EQ(udata->front().at("native63"), 100u);
  // Only a full 100 adds to nativeCount, so 100, 99, 0, 100 counts two. The 99 is still kept as
  // partial progress.
  const auto some = read("rsdk-udata", u32_record({100, 99, 0, 100}, 768));
  ASSERT_TRUE(some);
  EXPECT_EQ(some->front().at("nativeCount"), 2u);
  EXPECT_EQ(some->front().at("native1"), 99u);
  // Bytes 256 onwards are not read.
  Bytes tail = u32_record({}, 768);
  // Byte 300 belongs to value 75, past the 64 values of four bytes each. If it were read, 0xFF
  // would be above 100 and the file refused.
  tail[300] = 0xFF;
  EXPECT_TRUE(read("rsdk-udata", tail));
  // 1,024 bytes hold 256 values of four bytes, and this reader adds no count. A value must be 0 or
  // 1: the rows below refuse 2, and also 0x100, whose lowest byte is 0, so all four bytes have to
  // be looked at.
  const auto mania = read("mania-achievements", u32_record({1, 0, 1}, 1'024));
  ASSERT_TRUE(mania);
  EXPECT_EQ(mania->front().size(), 256u);
  EXPECT_EQ(mania->front().at("native2"), 1u);
  EXPECT_EQ(mania->front().at("native255"), 0u);
  // Puts the bad value in the last position, which shows that the check runs to the end of the
  // list.
  std::vector<std::uint32_t> late_101(64, 0);
  late_101[63] = 101;
  const struct {
    const char* id;
    Bytes bytes;
    const char* failure;
  } cases[] = {
      {"rsdk-udata", u32_record(late_101, 768), "Unsupported native achievement value."},
      {"rsdk-udata", u32_record({}, 767),
       "Expected the engine's 768-byte UData.bin achievement record."},
      {"rsdk-udata", u32_record({}, 1'024),
       "Expected the engine's 768-byte UData.bin achievement record."},
      {"mania-achievements", u32_record({0, 2}, 1'024),
       "Unsupported Sonic Mania achievement value."},
      {"mania-achievements", u32_record({0, 0x100}, 1'024),
       "Unsupported Sonic Mania achievement value."},
      {"mania-achievements", u32_record({}, 1'025),
       "Expected the engine's 1024-byte Achievements.bin file."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(read(c.id, c.bytes)), c.failure) << c.id;
}

// Each mission reads 1 when done (its byte nonzero, or below the pilot's next
// mission), 0 otherwise.
ProgressProfile pilot_profile(PilotMissions missions, std::int32_t next_mission = 0) {
  ProgressProfile p;
  std::uint64_t completed = 0;
  for (int m = 0; m < 14; ++m) {
    // A next mission of 4 means that missions 1 to 3 are won, and 15 means all fourteen. Zero or a
    // negative number adds none, which leaves the stored bytes to decide.
    const bool done = missions[m] != 0 || next_mission - 1 >= m + 1;
    p["mission" + std::to_string(m + 1)] = done;
    completed += done;
  }
  p["completed"] = completed;
  return p;
}

// Records of 1,067 bytes follow a five-byte header, and the field lies 36 bytes into its record:
// byte 41 for record 0, byte 1,108 for record 1. The cast keeps the bit pattern of a negative
// number, so -7 is written as 0xFFFFFFF9. The pilot is taken by value, which leaves the caller's
// image unchanged.
Bytes with_next_mission(Bytes pilot, std::size_t record, std::int32_t next_mission) {
  put_le(pilot, 5 + 1'067 * record + 36, static_cast<std::uint32_t>(next_mission), 4);
  return pilot;
}

// Unused records are skipped, so a file without a used one succeeds with an empty list. A single
// invalid difficulty, even in the last mission of the second record, refuses the whole file.
TEST(DarkForcesPilot, OneProfilePerUsedRecord) {
  const std::string header = "Unsupported Dark Forces pilot-file header or length.";
  Bytes wrong_version = darkforces_pilot();
  wrong_version[3] = 0x13;
  Bytes wrong_sign = darkforces_pilot();
  wrong_sign[0] = 'p';
  const PilotMissions all_hard{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  const PilotMissions all_easy{};
  // Mission 2 stores 0 here, so with a next mission of 4 it counts as won, and with -7 it does
  // not.
  const PilotMissions mixed{2, 0, 1};
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"no used record", darkforces_pilot({}), Profiles{}},
      {"one record", darkforces_pilot(), Profiles{pilot_profile({3, 2, 1, 0, 1})}},
      {"records 0 and 13",
       darkforces_pilot(
           {PilotMissions{1}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, all_hard}),
       Profiles{pilot_profile({1}), pilot_profile(all_hard)}},
      // Easy stores 0: the next mission tells a won mission from one never played.
      {"all fourteen on Easy", with_next_mission(darkforces_pilot({all_easy}), 0, 15),
       Profiles{pilot_profile(all_easy, 15)}},
      {"mixed difficulties, three won", with_next_mission(darkforces_pilot({mixed}), 0, 4),
       Profiles{pilot_profile(mixed, 4)}},
      {"a new pilot", with_next_mission(darkforces_pilot({all_easy}), 0, 1),
       Profiles{pilot_profile(all_easy)}},
      {"negative next mission", with_next_mission(darkforces_pilot({mixed}), 0, -7),
       Profiles{pilot_profile(mixed)}},
      {"difficulty 4",
       darkforces_pilot({std::nullopt, PilotMissions{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}}),
       fail("Invalid saved mission difficulty.")},
      {"version byte", wrong_version, fail(header)},
      {"signature", wrong_sign, fail(header)},
      {"one byte short",
       [] {
         Bytes b = darkforces_pilot();
         b.pop_back();
         return b;
       }(),
       fail(header)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("darkforces-pilot", c.file)), describe(c.expected)) << c.name;
  // The table's expected profiles come from pilot_profile, so its results are checked here against
  // numbers counted by hand: four nonzero bytes give 4, and next mission 15 gives 14.
  EXPECT_EQ(pilot_profile({3, 2, 1, 0, 1}).at("completed"), 4u);
  EXPECT_EQ(pilot_profile(all_easy, 15).at("completed"), 14u);
  EXPECT_EQ(pilot_profile(mixed, 4).at("mission2"), 1u);
}

// Weapons become one entry per id with the value 1, so an id stored twice still gives one entry. A
// slot with id 0 is empty and adds nothing, whatever its second field holds within its range.
TEST(CaveStoryProfile, ReadsLifeAndWeapons) {
  const std::string signature = "Unsupported Cave Story profile signature or length.";
  const std::string weapons = "Unsupported Cave Story weapon data.";
  // The older signature is accepted as well and gives the same profile.
  Bytes old_sign = cavestory_profile();
  put_text(old_sign, 0, "Do041115");
  Bytes no_flag = cavestory_profile();
  // One letter in the wrong case is enough to make the marker at byte 536 unrecognised.
  no_flag[536] = 'f';
  // Rows sit on both sides of each limit: life 3 and 999 pass while 2 and 1,000 fail, weapon 13
  // passes and 14 fails, second field 3 passes and 4 fails. The row for the eighth slot puts its
  // bad id behind six empty slots, so reading must not stop at the first empty one.
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"two weapons", cavestory_profile(),
       Profiles{{{"maxLife", 50}, {"weapon2", 1}, {"weapon5", 1}}}},
      {"older signature, 1,600 bytes",
       [&] {
         Bytes b = old_sign;
         b.resize(1'600);
         return b;
       }(),
       Profiles{{{"maxLife", 50}, {"weapon2", 1}, {"weapon5", 1}}}},
      {"empty slot with second field 3", cavestory_profile(3, {{0, 3}, {13, 3}}),
       Profiles{{{"maxLife", 3}, {"weapon13", 1}}}},
      {"one id twice", cavestory_profile(999, {{4, 0}, {4, 1}}),
       Profiles{{{"maxLife", 999}, {"weapon4", 1}}}},
      {"1,539 bytes", cavestory_profile(50, {}, 1'539), fail(signature)},
      {"1,601 bytes", cavestory_profile(50, {}, 1'601), fail(signature)},
      {"no FLAG", no_flag, fail(signature)},
      {"life 2", cavestory_profile(2), fail("Invalid Cave Story maximum life.")},
      {"life 1,000", cavestory_profile(1'000), fail("Invalid Cave Story maximum life.")},
      {"weapon 14", cavestory_profile(50, {{1, 0}, {14, 0}}), fail(weapons)},
      {"second field 4", cavestory_profile(50, {{1, 4}}), fail(weapons)},
      {"eighth slot checked",
       cavestory_profile(50, {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {99, 0}}),
       fail(weapons)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("cavestory-profile", c.file)), describe(c.expected)) << c.name;
}

// The records announced by the count must fill the file exactly: a missing byte and a spare one
// are both refused, with different messages.
TEST(OpenRct2Scores, CountsRecordsThatFillTheFile) {
  const std::string truncated = "The save ends before its data is complete.";
  Bytes plus_one = openrct2_scores(2, {{"A", ""}});
  plus_one.push_back(0);
  Bytes v1_short = openrct2_scores(1);
  v1_short.pop_back();
  // The file opens with the version and then the record count, each four bytes, lowest byte first.
  // A count of 10,000 is still allowed, so this file fails only when its first record is looked
  // for, while 10,001 is refused for the count itself.
  Bytes count_only;
  append_le(count_only, 2, 4);
  append_le(count_only, 10'000, 4);
  Bytes too_many;
  append_le(too_many, 1, 4);
  append_le(too_many, 10'001, 4);
  // An identity may have 512 bytes before its NUL, but not 513. The bytes C3 28 are not valid
  // UTF-8, because C3 must be followed by a continuation byte. The four-byte rows fix the order of
  // checks: version 3 is refused as a version before the missing count is noticed, while version 1
  // gets as far as the truncation message.
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"one record", openrct2_scores(2, {{"A", ""}}), Profiles{{{"scenarios", 1}}}},
      {"version 1, two records", openrct2_scores(1, {{}, {"B", "Bo"}}),
       Profiles{{{"scenarios", 2}}}},
      {"no record", openrct2_scores(1, {}), Profiles{{{"scenarios", 0}}}},
      {"512-byte identity", openrct2_scores(2, {{std::string(512, 'x'), std::string(512, 'y')}}),
       Profiles{{{"scenarios", 1}}}},
      {"513-byte identity", openrct2_scores(2, {{std::string(513, 'x'), ""}}),
       fail("Unterminated save string.")},
      {"empty identity", openrct2_scores(2, {{"", "x"}}), fail("Scenario identity is missing.")},
      {"bad text", openrct2_scores(2, {{"\xC3\x28", ""}}), fail("Unsupported save text encoding.")},
      {"one byte more", plus_one, fail("Unexpected trailing OpenRCT2 save data.")},
      {"version 1 record one byte short", v1_short, fail(truncated)},
      // At the very end the search for the NUL is empty.
      {"count without records", count_only, fail("Unterminated save string.")},
      {"10,001 records", too_many, fail("Too many scenario records.")},
      {"version 3", openrct2_scores(3, {}), fail("Unsupported OpenRCT2 high-score version.")},
      {"3 bytes", Bytes{2, 0, 0}, fail(truncated)},
      {"4 bytes, version 3", Bytes{3, 0, 0, 0}, fail("Unsupported OpenRCT2 high-score version.")},
      {"4 bytes, version 1", Bytes{1, 0, 0, 0}, fail(truncated)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("openrct2-scores", c.file)), describe(c.expected)) << c.name;
}

}  // namespace
