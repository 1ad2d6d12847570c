/*
 * Checks the readers for TRX saves, RigelEngine profiles and OpenMW saves against files built in
 * memory. Tables pair a file with the profiles or the failure text it must give; read() picks the
 * reader by its id, and describe() turns both sides into text, so one comparison serves success
 * and failure. Many cases change one part of a writer's default save, which leaves the rest
 * acceptable and ties the failure to that part. A TRX save may leave its game open, and the
 * functions that take it from the file's name are checked here too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "progress/readers/structured_save_readers.hpp"
#include "save_reading.hpp"
#include "support/saves/bson_writer.hpp"
#include "support/saves/messagepack_writer.hpp"
#include "support/saves/port_saves.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;

// Leaves the magic, version and sizes at the writer's defaults; change them on the result before
// calling bytes(), which puts the file together.
TrxSave trx(BsonDocument document) {
  TrxSave save;
  save.document = document.bytes();
  return save;
}

// The expected texts also fix the order of the checks: a compressed size of 33,554,433 runs past
// the end of the file too, yet the limit of 32 MiB (33,554,432 bytes) is what gets reported.
// Versions 13 and 23 are the ends of the accepted range, as 12 and 24 fail.
TEST(TrxSave, ReadsTheCompressedDocument) {
  // Measured from the default save, so that the cases below can miss the true sizes by one or
  // three bytes even if the default document changes.
  const std::size_t stream = zlib_compress(TrxSave{}.document).size();
  const std::size_t real = TrxSave{}.document.size();
  const auto save = [](auto change) {
    TrxSave s;
    change(s);
    return s.bytes();
  };
  Bytes garbage = TrxSave{}.bytes();
  // The header takes 16 bytes, so this is the first byte of the compressed stream. The header
  // stays valid and the case gets as far as decompression.
  garbage[16] = 0x00;  // no zlib header
  Bytes followed = TrxSave{}.bytes();
  // These bytes lie beyond the compressed size in the header, and the reader ignores them.
  followed.insert(followed.end(), {1, 2, 3});
  Bytes trailing_document = TrxSave{}.document;
  // An extra byte inside the compressed data is refused, unlike one after the stream: the
  // decompressed length still matches the header, but the byte lies past the length the BSON
  // document gives itself.
  trailing_document.push_back(0);
  const std::string outside = " is outside the supported range.";
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"T1MB version 13", trx(trx_document(2, 7, "")).bytes(),
       Profiles{{{"gameVersion", 2}, {"level", 7}}}},
      {"TRXS version 23", save([](TrxSave& s) {
         s.magic = "TRXS";
         s.version = 23;
       }),
       Profiles{{{"gameVersion", 1}, {"level", 4}}}},
      {"T2XB, level 100, game 3",
       [] {
         // The document's number 3 decides the game, where T2XB by itself would give 2. Level 100
         // is the highest accepted.
         TrxSave s = trx(trx_document(3, 100));
         s.magic = "T2XB";
         return s.bytes();
       }(),
       Profiles{{{"gameVersion", 3}, {"level", 100}}}},
      {"bytes after the stream", followed, Profiles{{{"gameVersion", 1}, {"level", 4}}}},
      {"T3XB", save([](TrxSave& s) { s.magic = "T3XB"; }), fail("Not a reviewed TRX save format.")},
      {"15 bytes",
       [] {
         Bytes b = TrxSave{}.bytes();
         b.resize(15);
         return b;
       }(),
       fail("Not a reviewed TRX save format.")},
      {"version 24", save([](TrxSave& s) { s.version = 24; }),
       fail("This TRX save version has not been reviewed.")},
      {"version 12", save([](TrxSave& s) { s.version = 12; }),
       fail("This TRX save version has not been reviewed.")},
      {"compressed above 32 MiB", save([](TrxSave& s) { s.compressed_size = 33'554'433; }),
       fail("TRX save exceeds decompression limits.")},
      {"uncompressed above 32 MiB", save([](TrxSave& s) { s.uncompressed_size = 33'554'433; }),
       fail("TRX save exceeds decompression limits.")},
      {"compressed past the file",
       save([&](TrxSave& s) { s.compressed_size = static_cast<std::uint32_t>(stream + 1); }),
       fail("TRX save is incomplete.")},
      {"declared one byte short",
       save([&](TrxSave& s) { s.uncompressed_size = static_cast<std::uint32_t>(real - 1); }),
       fail("TRX decompressed length did not match its header.")},
      {"declared one byte long",
       save([&](TrxSave& s) { s.uncompressed_size = static_cast<std::uint32_t>(real + 1); }),
       fail("TRX decompressed length did not match its header.")},
      {"declared 0", save([](TrxSave& s) { s.uncompressed_size = 0; }),
       fail("TRX decompressed length did not match its header.")},
      {"truncated stream", save([&](TrxSave& s) {
         // The size in the header shrinks with the stream, so the file holds all it declares and
         // is not reported as incomplete; the loss shows up in decompression.
         s.compressed_size = static_cast<std::uint32_t>(stream - 3);
         s.cut_stream_to = stream - 3;
       }),
       fail("TRX save compression is invalid.")},
      {"not a zlib stream", garbage, fail("TRX save compression is invalid.")},
      {"document with a trailing byte", save([&](TrxSave& s) { s.document = trailing_document; }),
       fail("Trailing BSON save bytes.")},
      {"game version 4", trx(trx_document(4)).bytes(),
       fail("Save field /misc/game_version" + outside)},
      {"game version -1", trx(trx_document(-1)).bytes(),
       fail("Save field /misc/game_version is missing or invalid.")},
      {"level 101", trx(trx_document(1, 101)).bytes(), fail("Save field /level_num" + outside)},
      {"no title",
       trx(BsonDocument()
               .add_document("misc", BsonDocument().add_int32("game_version", 1))
               .add_int32("level_num", 1))
           .bytes(),
       fail("TRX level identity is missing.")},
      {"title a number",
       trx(BsonDocument()
               .add_document("misc", BsonDocument().add_int32("game_version", 1))
               .add_int32("level_num", 1)
               .add_int32("level_title", 1))
           .bytes(),
       fail("TRX level identity is missing.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("trx-bson", c.file)), describe(c.expected)) << c.name;
}

// A TRX document whose `/misc/game_version` is the build's version text, or
// absent (the oldest builds).
BsonDocument trx_named(std::optional<std::string_view> game_version, std::int32_t level = 6) {
  BsonDocument misc;
  if (game_version) misc.add_string("game_version", *game_version);
  // Keeps misc present and filled when the version is left out, so that case is about a missing
  // field and not a missing parent document.
  misc.add_int32("bonus_flag", 0);
  return BsonDocument()
      .add_string("level_title", "Tomb of Qualopec")
      .add_int32("save_counter", 3)
      .add_int32("level_num", level)
      .add_document("misc", misc);
}

Bytes trx_in(std::string magic, BsonDocument document) {
  TrxSave save = trx(std::move(document));
  save.magic = std::move(magic);
  return save.bytes();
}

// A number in the document wins over the magic. Without one, a text naming a single game (TRXS
// with TR2X gives 2) or the magic (T2XB gives 2) settles it. Where nothing names a game, as with
// TRXS and the shared build's text, the profile has no gameVersion and the read still succeeds. A
// missing field is accepted, but a value of the wrong type, such as a boolean, is a failure.
TEST(TrxSave, TakesTheGameFromWhatNamesIt) {
  const ProgressProfile unnamed{{"level", 6}};
  const auto game = [](std::uint64_t n) {
    return ProgressProfile{{"gameVersion", n}, {"level", 6}};
  };
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"TRXS with the shared build's text", trx_in("TRXS", trx_named("TRX 1.2.1")),
       Profiles{unnamed}},
      {"TRXS with no version", trx_in("TRXS", trx_named(std::nullopt)), Profiles{unnamed}},
      {"TRXS with a one-game build's text", trx_in("TRXS", trx_named("TR2X 0.6")),
       Profiles{game(2)}},
      {"T1MB with the shared build's text", trx_in("T1MB", trx_named("TRX 1.0")),
       Profiles{game(1)}},
      {"T2XB with the shared build's text", trx_in("T2XB", trx_named("TRX 1.0")),
       Profiles{game(2)}},
      {"T1MB with no version", trx_in("T1MB", trx_named(std::nullopt)), Profiles{game(1)}},
      {"T1MB from a local build", trx_in("T1MB", trx_named("TR1X (non-Docker build)")),
       Profiles{game(1)}},
      // A game number keeps its meaning, and wins over the magic.
      {"T2XB with the number 3", trx_in("T2XB", trx_document(3, 6, "")), Profiles{game(3)}},
      {"text that names no game", trx_in("T1MB", trx_named("TR1XX")), Profiles{game(1)}},
      {"TR4X", trx_in("TRXS", trx_named("TR4X 0.1")), Profiles{unnamed}},
      {"a boolean",
       trx_in("TRXS", BsonDocument()
                          .add_document("misc", BsonDocument().add_bool("game_version", true))
                          .add_int32("level_num", 6)
                          .add_string("level_title", "")),
       fail("Save field /misc/game_version is missing or invalid.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("trx-bson", c.file)), describe(c.expected)) << c.name;
}

// The accepted names have save_tr and a game from 1 to 3, then digits with an optional q before
// them, then .dat, in either letter case. save_tr1_.dat has no digits and save_tr1_0x.dat has a
// letter among them, so neither names a game.
TEST(TrxSave, FileNamesOfTheGamesOwnSlots) {
  const std::pair<std::string_view, std::optional<std::uint64_t>> names[] = {
      {"save_tr1_00.dat", 1},
      {"save_tr2_15.dat", 2},
      {"SAVE_TR3_07.DAT", 3},
      {"save_tr1_q01.dat", 1},
      {"save_tr1_.dat", std::nullopt},
      {"save_trub_01.dat", std::nullopt},  // Unfinished Business
      {"save_trgm_01.dat", std::nullopt},  // The Golden Mask
      {"save_trla_01.dat", std::nullopt},  // The Lost Artifact
      {"save_tr2_custom_01.dat", std::nullopt},
      {"save_tr4_01.dat", std::nullopt},
      {"save_tr1_01.bson", std::nullopt},
      {"savegame.1", std::nullopt},
      {"save_tr1_0x.dat", std::nullopt},
  };
  for (const auto& [name, game] : names)
    EXPECT_EQ(progress::trx_game_of_save_name(name), game) << name;

  // Only profiles that name no game take the file's, and only for TRX saves.
  Profiles profiles{{{"level", 6}}, {{"gameVersion", 2}, {"level", 6}}};
  // Changes the list in place. The second profile keeps its 2 although the file's name says 1.
  progress::take_game_from_save_name(profiles, "trx-bson", "save_tr1_04.dat");
  EXPECT_EQ(profiles,
            (Profiles{{{"gameVersion", 1}, {"level", 6}}, {{"gameVersion", 2}, {"level", 6}}}));
  // Same profile and file name as the first one above; the reader id alone makes the difference.
  Profiles other{{{"level", 6}}};
  progress::take_game_from_save_name(other, "opengoal-bank", "save_tr1_04.dat");
  EXPECT_EQ(other, (Profiles{{{"level", 6}}}));
}

// The metric's name carries the episode and its value the level: slot {2, 5} gives episode2Level =
// 5. Nil slots give no profile, so a file of nil slots is a success with an empty list. Episodes
// run from 0 to 3 and levels from 0 to 7; one slot out of range fails the whole file.
TEST(RigelProfile, OneProfilePerUsedSlot) {
  // Eight slots are the most a profile may have. With two set to nil, six equal profiles remain,
  // since repeats are not merged.
  std::vector<std::optional<RigelSlot>> eight(8, RigelSlot{2, 5});
  eight[1] = eight[6] = std::nullopt;
  // All nil, so no slot's content can fail and the count itself is what gets refused.
  const std::vector<std::optional<RigelSlot>> nine(9, std::nullopt);
  const std::string unsupported = "Not a supported RigelEngine profile.";
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"one slot", rigel_profile(), Profiles{{{"episode1Level", 3}}}},
      {"eight slots, two nil", rigel_profile(eight), Profiles(6, {{"episode2Level", 5}})},
      {"all nil", rigel_profile({std::nullopt, std::nullopt}), Profiles{}},
      {"edges", rigel_profile({RigelSlot{0, 0}, RigelSlot{3, 7}}),
       Profiles{{{"episode0Level", 0}}, {{"episode3Level", 7}}}},
      {"nine slots", rigel_profile(nine), fail(unsupported)},
      {"episode 4", rigel_profile({RigelSlot{4, 0}}),
       fail("Save field /episode is outside the supported range.")},
      {"level 8", rigel_profile({RigelSlot{0, 8}}),
       fail("Save field /level is outside the supported range.")},
      {"a slot that is a number",
       MessagePack()
           .map(2)
           .str("saveSlots")
           .array(1)
           .uint(5)
           .str("highScoreLists")
           .array(0)
           .bytes(),
       fail("Save field /episode is missing or invalid.")},
      {"no score lists", MessagePack().map(1).str("saveSlots").array(0).bytes(),
       fail("Missing RigelEngine profile identity.")},
      {"score lists a map",
       MessagePack().map(2).str("saveSlots").array(0).str("highScoreLists").map(0).bytes(),
       fail("Missing RigelEngine profile identity.")},
      {"root an array", MessagePack().array(0).bytes(), fail(unsupported)},
      {"slots a map",
       MessagePack().map(2).str("saveSlots").map(0).str("highScoreLists").array(0).bytes(),
       fail(unsupported)},
      {"bad MessagePack", Bytes{0xC1}, fail("Unsupported MessagePack save value.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("rigel-msgpack", c.file)), describe(c.expected)) << c.name;
}

// Least significant byte first: 5 becomes 05 00 00 00. Used for PLLE values and for the size field
// of a hand-built sub-record.
Bytes le32(std::uint32_t value) {
  Bytes out;
  append_le(out, value, 4);
  return out;
}

// Keeps the sub-records in the order given, which matters because the last PLLE and the last PLNA
// decide. TES3 has to come first, or the file is not taken for an OpenMW save.
Bytes save_with(std::initializer_list<Bytes> subrecords) {
  Bytes data;
  for (const auto& s : subrecords) data.insert(data.end(), s.begin(), s.end());
  return concat({esm_record("TES3", {}), esm_record("SAVE", data)});
}

TEST(OpenMwSave, FindsTheSaveRecordAndItsCharacter) {
  const std::string truncated = "The save ends before its data is complete.";
  const std::string level = "Invalid saved Morrowind level.";
  const std::string identity = "This OpenMW save does not identify a Morrowind character.";
  const Bytes depe = esm_subrecord("DEPE", bytes_of("Morrowind.esm"));
  const Bytes plna = esm_subrecord("PLNA", bytes_of("N"));
  // TES3 counts as a record too, so SAVE lands at position others + 2: 6 makes it the eighth, 7
  // the ninth. It has a valid level but no master or name, so the identity failure shows that the
  // record was found.
  const auto records_then_save = [](int others) {
    Bytes file = esm_record("TES3", {});
    for (int i = 0; i < others; ++i) file = concat({file, esm_record("GLOB", Bytes(3, 1))});
    return concat({file, esm_record("SAVE", esm_subrecord("PLLE", le32(2)))});
  };
  Bytes cut = openmw_save();
  // The last record still declares its full size and now reaches one byte past the file.
  cut.pop_back();
  // PLLE declares 4 bytes but has 2, while the SAVE record around it is complete. Checking the
  // records' sizes alone would miss this, so sub-records need their own check against the record's
  // data.
  const Bytes cut_sub =
      concat({esm_record("TES3", {}),
              esm_record("SAVE", concat({depe, plna, bytes_of("PLLE"), le32(4), Bytes{1, 2}}))});
  struct Case {
    const char* name;
    Bytes file;
    Result<Profiles> expected;
  } cases[] = {
      {"a save", openmw_save(), Profiles{{{"level", 12}}}},
      {"upper-case master with a NUL", openmw_save(1'000, "N", "MORROWIND.ESM"),
       Profiles{{{"level", 1'000}}}},
      {"master with NULs, others before",
       save_with({esm_subrecord("DEPE", bytes_of("Tribunal.esm")),
                  esm_subrecord("DEPE", bytes_of(std::string("Morrowind.esm\0\0", 15))), plna,
                  esm_subrecord("PLLE", le32(1))}),
       Profiles{{{"level", 1}}}},
      {"the last level decides",
       save_with({depe, plna, esm_subrecord("PLLE", le32(0)), esm_subrecord("PLLE", le32(5))}),
       Profiles{{{"level", 5}}}},
      {"SAVE as the eighth record", records_then_save(6), fail(identity)},
      {"SAVE as the ninth record", records_then_save(7),
       fail("No supported OpenMW SAVE record found.")},
      {"three records, none SAVE",
       concat({esm_record("TES3", {}), esm_record("GLOB", {}), esm_record("GLOB", {})}),
       fail(truncated)},
      {"cut in the last record", cut, fail(truncated)},
      {"sub-record past the data", cut_sub, fail(truncated)},
      {"PLLE 0", openmw_save(0), fail(level)},
      {"PLLE 1,001", openmw_save(1'001), fail(level)},
      {"PLLE of 2 bytes", save_with({depe, plna, esm_subrecord("PLLE", Bytes{5, 0})}), fail(level)},
      {"no PLLE, no name", save_with({depe}), fail(level)},
      {"empty PLNA", openmw_save(12, ""), fail(identity)},
      {"PLNA of 257 bytes", openmw_save(12, std::string(257, 'n')), fail(identity)},
      {"PLNA of 256 bytes", openmw_save(12, std::string(256, 'n')), Profiles{{{"level", 12}}}},
      {"the last PLNA decides",
       save_with({depe, plna, esm_subrecord("PLNA", {}), esm_subrecord("PLLE", le32(2))}),
       fail(identity)},
      {"another master", openmw_save(12, "N", "Morrowind.esn"), fail(identity)},
      {"master with a bad byte", openmw_save(12, "N", "Morrowind.es\xFF"), fail(identity)},
      {"TES4", concat({esm_record("TES4", {})}), fail("Not an OpenMW ESM save.")},
      {"3 bytes", bytes_of("TES"), fail("Not an OpenMW ESM save.")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read("openmw-esm", c.file)), describe(c.expected)) << c.name;
}

}  // namespace
