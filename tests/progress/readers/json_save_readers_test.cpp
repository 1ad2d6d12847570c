/*
 * Feeds JSON texts to the save readers by id and compares either the failure text or the profiles
 * that come back. The first two tests cover the path before a reader runs (size, parse, lookup)
 * and the integer lookup by JSON pointer. The remaining tests each have a helper that builds an
 * accepted document whose parts can be swapped, and their rows go through check(), which chooses
 * the comparison by whether a failure text is given. Many rows sit exactly on a bound or are wrong
 * in two places, so they fix both the ranges and the order of the checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/reader.hpp"
#include "progress/readers/json_fields.hpp"
#include "save_reading.hpp"

namespace {

using namespace save_reading;

// The answer whenever the text does not parse: an empty file, a cut-off object, trailing
// characters or nesting that is too deep.
constexpr std::string_view WRITING =
    "The game is writing this save, or its JSON format is not supported yet.";
constexpr std::string_view NO_READER = "No reviewed reader is available for this save format.";
constexpr std::string_view TOO_LARGE = "This JSON save exceeds the reader's size limit.";
// 16 MiB, the largest text in bytes that is still accepted. The rows use LIMIT and LIMIT + 1, so
// this has to agree with the reader's own limit to the byte.
constexpr std::size_t LIMIT = 16'777'216;

// A JSON string of exactly `size` bytes.
std::string json_text_of_size(std::size_t size) {
  // Both quotes count towards the size, so 5 gives three letters. The size must be at least 2,
  // because the unsigned subtraction would wrap below that.
  return "\"" + std::string(size - 2, 'a') + "\"";
}

// Depth 2 gives [[]], so the depth is the number of brackets open at once.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The order is shown by rows that are wrong twice. LIMIT + 1 exclamation marks are not JSON, yet
// the size text comes back, so size is tested before parsing. Broken JSON under an unknown id
// gives the parse text, so the reader lookup comes last.
TEST(SaveReaderDispatch, UnknownIdsAnswerSizeThenParseThenNoReader) {
  // Ids match byte for byte: a trailing space or capitals find no reader. A byte order mark fails
  // the parse, while JSON whitespace around the value is accepted. 127 nested arrays parse and 128
  // do not. A paperboat-json text of exactly LIMIT bytes gets as far as its reader, which refuses
  // it because the root is a string.
  struct Case {
    std::string id;
    std::string text;
    std::string_view failure;
  } cases[] = {
      {"unknown", "", WRITING},
      {"unknown", json_text_of_size(LIMIT + 1), TOO_LARGE},
      {"unknown", std::string(LIMIT + 1, '!'), TOO_LARGE},
      {"unknown", json_text_of_size(LIMIT), NO_READER},
      {"unknown", json_text_of_size(LIMIT - 1), NO_READER},
      {"unknown", "{}", NO_READER},
      {"soh-json ", R"({"version":1})", NO_READER},
      {"SOH-JSON", R"({"version":1})", NO_READER},
      {"", "[]", NO_READER},
      {"unknown", "{} x", WRITING},
      {"unknown", "{\"a\":1", WRITING},
      {"unknown", "\xEF\xBB\xBF{}", WRITING},
      {"unknown", " \t\r\n{} \t\r\n", NO_READER},
      {"unknown", nested_arrays(127), NO_READER},
      {"unknown", nested_arrays(128), WRITING},
      {"paperboat-json", json_text_of_size(LIMIT), "Not a PaperBoat / Paper Mario save."},
      {"paperboat-json", json_text_of_size(LIMIT + 1), TOO_LARGE},
      // Binary ids never fall back to the JSON path.
      {"mm-flash", R"({"version":1})",
       "Expected a 128 KiB Majora's Mask flash save; ROMs and save states are not supported."},
      {"trx-bson", "{}", "Not a reviewed TRX save format."},
  };
  // A mismatch prints at most 40 bytes of the text and then its size, because some rows hold more
  // than 16 MiB.
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(read_text(c.id, c.text)), c.failure)
        << c.id << " / " << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
}

// A value of the wrong kind is reported as missing or invalid, and only a proper unsigned integer
// can be out of range. Both bounds are inclusive: 3 passes in 3 to 3, and 4 fails in 0 to 3.
TEST(ReadJsonIntInRange, OnlyUnsignedIntegersWithinTheRangeCount) {
  // The notation decides, not the numeric value: 3.0, 1e2 and -0 are refused although they equal
  // whole numbers. "max" is 2^64 - 1, the largest value that fits. "huge" is one more, so it
  // counts as invalid and not as out of range.
  const auto document = json::parse(
      R"({"saveSlot":3,"four":4,"text":"3","float":3.0,"exp":1e2,"minusZero":-0,"minus":-1,
          "max":18446744073709551615,"huge":18446744073709551616,"list":[7,8],"a~b":{"c/d":2}})",
      json::DuplicateKeys::later_wins);
  // An assertion and not an expectation, because every row below dereferences the document.
  ASSERT_TRUE(document);
  const std::string missing = " is missing or invalid.",
                    outside = " is outside the supported range.";
  // In a JSON pointer ~0 stands for ~ and ~1 for /, so /a~0b/c~1d goes through the key "a~b" to
  // "c/d" and finds 2. An index with a leading zero, the index "-", a word or a position past the
  // end counts as missing. So does a step into a number, or a pointer without its leading slash.
  struct Case {
    std::string pointer;
    std::uint64_t min, max;
    std::string expected;  // the value, or the failure text
  } cases[] = {
      {"/saveSlot", 0, 3, "3"},
      {"/saveSlot", 3, 3, "3"},
      {"/four", 0, 3, "Save field /four" + outside},
      {"/saveSlot", 4, 9, "Save field /saveSlot" + outside},
      {"/text", 0, 3, "Save field /text" + missing},
      {"/float", 0, 3, "Save field /float" + missing},
      {"/exp", 0, 1000, "Save field /exp" + missing},
      {"/minusZero", 0, 3, "Save field /minusZero" + missing},
      {"/minus", 0, 3, "Save field /minus" + missing},
      {"/absent", 0, 3, "Save field /absent" + missing},
      {"/max", 0, UINT64_MAX, "18446744073709551615"},
      {"/huge", 0, UINT64_MAX, "Save field /huge" + missing},
      {"/list/1", 0, 9, "8"},
      {"/list/2", 0, 9, "Save field /list/2" + missing},
      {"/list/01", 0, 9, "Save field /list/01" + missing},
      {"/list/-", 0, 9, "Save field /list/-" + missing},
      {"/list/x", 0, 9, "Save field /list/x" + missing},
      {"/saveSlot/0", 0, 9, "Save field /saveSlot/0" + missing},
      {"/a~0b/c~1d", 0, 9, "2"},
      {"saveSlot", 0, 9, "Save field saveSlot" + missing},
  };
  for (const auto& c : cases) {
    const auto got = progress::read_json_int_in_range(*document, c.pointer, c.min, c.max);
    // The number is turned into text so that both outcomes have one type and can be compared with
    // the same column.
    EXPECT_EQ(got ? std::to_string(*got) : got.error(), c.expected) << c.pointer;
  }
}

// Each case: a reader id, a JSON document, and the failure text, or empty
// with the profiles expected.
struct JsonCase {
  std::string id;
  std::string text;
  std::string failure;
  // The default lets failure rows stop after the failure text; their profiles are not compared.
  Profiles profiles = {};
};

// An empty failure text means that success is expected, so a row cannot ask for an error whose
// text is empty.
void check(const JsonCase& c) {
  const auto result = read_text(c.id, c.text);
  if (!c.failure.empty()) {
    EXPECT_EQ(failure_of(result), c.failure) << c.id << ": " << c.text;
  } else {
    EXPECT_EQ(profiles_of(result), c.profiles) << c.id << ": " << c.text;
  }
}

// The slot, level and spirits are pasted in as raw JSON, which is how a row can pass -0. The magic
// goes between quotes and must not need escaping. The defaults form an accepted save, so a row
// names only what it changes, plus the arguments before it.
std::string paperboat(std::string slot = "2", std::string level = "14", std::string spirits = "3",
                      std::string magic = "Mario Story 006") {
  return R"({"magicString":")" + magic + R"(","saveSlot":)" + slot +
         R"(,"majorVersion":1,"player":{"level":)" + level + R"(},"summary":{"spiritsRescued":)" +
         spirits + "}}";
}

// A save with slot 4 and level 0 reports the slot, so the slot is checked before the level. The
// row with majorVersion 2 has no player object at all and still reports the version, so that is
// checked before the player is needed.
TEST(PaperBoatSave, ChecksMagicAndRangesInOrder) {
  const std::string missing = " is missing or invalid.",
                    outside = " is outside the supported range.";
  // Slot 3, level 27 and 7 spirits pass; slot 4, levels 0 and 28, and 8 spirits do not. The magic
  // has to match in full, so one trailing space is refused, and an array as root gets the same
  // text. In the repeated-key row the first level, 99, would be out of range, so the answer 5
  // shows that the earlier player object is ignored.
  const JsonCase cases[] = {
      {"paperboat-json", paperboat(), "", {{{"level", 14}, {"spirits", 3}}}},
      {"paperboat-json", paperboat("3", "27", "7"), "", {{{"level", 27}, {"spirits", 7}}}},
      {"paperboat-json", paperboat("2", "14", "3", "Mario Story 006 "),
       "Not a PaperBoat / Paper Mario save."},
      {"paperboat-json", "[1]", "Not a PaperBoat / Paper Mario save."},
      {"paperboat-json", paperboat("4"), "Save field /saveSlot" + outside},
      {"paperboat-json", paperboat("4", "0"), "Save field /saveSlot" + outside},
      {"paperboat-json", paperboat("2", "0"), "Save field /player/level" + outside},
      {"paperboat-json", paperboat("2", "28"), "Save field /player/level" + outside},
      {"paperboat-json", paperboat("2", "14", "8"), "Save field /summary/spiritsRescued" + outside},
      {"paperboat-json", paperboat("2", "14", "-0"),
       "Save field /summary/spiritsRescued" + missing},
      {"paperboat-json", R"({"magicString":"Mario Story 006","saveSlot":0,"majorVersion":2})",
       "Save field /majorVersion" + outside},
      // A repeated key: the later member wins.
      {"paperboat-json",
       R"({"magicString":"x","magicString":"Mario Story 006","saveSlot":0,"majorVersion":0,
           "player":{"level":99},"player":{"level":5},"summary":{"spiritsRescued":0}})",
       "",
       {{{"level", 5}, {"spirits", 0}}}},
  };
  for (const auto& c : cases) check(c);
}

// The data is raw JSON. An empty string leaves the key out altogether, which is not the same as
// passing "null": the first gives a missing base save, the second a missing field.
std::string soh(std::string data, std::string version = "1", std::string base_version = "4") {
  return R"({"version":)" + version + R"(,"sections":{"base":{"version":)" + base_version +
         (data.empty() ? "" : R"(,"data":)" + data) + "}}}";
}

// Version failures name the path from the root, but failures inside the data name it from the data
// object, as in /healthCapacity.
TEST(ShipOfHarkinianSave, ReadsTheBaseSection) {
  // The inventory values are the tops of their ranges: 65535 fills 16 bits, 4294967295 fills 32
  // bits, and 100 is the token maximum. healthCapacity is checked but does not appear in the
  // profile.
  const std::string good =
      R"({"healthCapacity":48,"inventory":{"equipment":65535,"questItems":4294967295,"gsTokens":100}})";
  const std::string outside = " is outside the supported range.";
  // healthCapacity may run from 16 to 320: 15 and 321 fail, and the rows with 320 get past it to
  // fail on the inventory. 40 shows that it need not be a multiple of 16. gsTokens comes back
  // under the name skulltulas.
  const JsonCase cases[] = {
      {"soh-json",
       soh(good),
       "",
       {{{"equipment", 65'535}, {"questItems", 4'294'967'295}, {"skulltulas", 100}}}},
      // One and two hearts, as the randomizer and permanent heart loss leave them.
      {"soh-json",
       soh(R"({"healthCapacity":16,"inventory":{"equipment":1,"questItems":2,"gsTokens":3}})"),
       "",
       {{{"equipment", 1}, {"questItems", 2}, {"skulltulas", 3}}}},
      {"soh-json",
       soh(R"({"healthCapacity":32,"inventory":{"equipment":1,"questItems":2,"gsTokens":3}})"),
       "",
       {{{"equipment", 1}, {"questItems", 2}, {"skulltulas", 3}}}},
      {"soh-json",
       soh(R"({"healthCapacity":40,"inventory":{"equipment":1,"questItems":2,"gsTokens":3}})"),
       "",
       {{{"equipment", 1}, {"questItems", 2}, {"skulltulas", 3}}}},
      {"soh-json", soh(good, "2"), "Save field /version" + outside},
      {"soh-json", soh(good, "1", "5"), "Save field /sections/base/version" + outside},
      {"soh-json", soh(""), "Missing Ship of Harkinian base save."},
      {"soh-json", soh("null"), "Save field /healthCapacity is missing or invalid."},
      {"soh-json", soh(R"({"healthCapacity":15})"), "Save field /healthCapacity" + outside},
      {"soh-json", soh(R"({"healthCapacity":321})"), "Save field /healthCapacity" + outside},
      {"soh-json",
       soh(R"({"healthCapacity":320,"inventory":{"equipment":65536,"questItems":0,"gsTokens":0}})"),
       "Save field /inventory/equipment" + outside},
      {"soh-json",
       soh(R"({"healthCapacity":320,"inventory":{"equipment":0,"questItems":4294967296,"gsTokens":0}})"),
       "Save field /inventory/questItems" + outside},
      {"soh-json",
       soh(R"({"healthCapacity":320,"inventory":{"equipment":0,"questItems":0,"gsTokens":101}})"),
       "Save field /inventory/gsTokens" + outside},
  };
  for (const auto& c : cases) check(c);
}

// The name is raw JSON and brings its own quotes, so a row can pass the number 7. The description
// is quoted here.
std::string dfu(std::string name, std::string level = "20",
                std::string description = "Daggerfall Unity Save Game v1") {
  return R"({"header":{"description":")" + description +
         R"("},"playerData":{"playerEntity":{"name":)" + name + R"(,"level":)" + level + "}}}";
}

// The last row has a wrong description, an empty name and level 0, and it gets the description's
// text, so that check comes first.
TEST(DaggerfallUnitySave, NeedsItsDescriptionAndCharacter) {
  const std::string identity = "Missing Daggerfall character identity.";
  // The name must be a string of 1 to 256 letters here: 256 passes, 257 fails, and the empty
  // string and the number 7 give the same identity text. Level 100 passes and 101 does not.
  const JsonCase cases[] = {
      {"dfu-json", dfu(R"("Cyndassa")"), "", {{{"level", 20}}}},
      {"dfu-json", dfu("\"" + std::string(256, 'n') + "\"", "100"), "", {{{"level", 100}}}},
      {"dfu-json", dfu("\"" + std::string(257, 'n') + "\""), identity},
      {"dfu-json", dfu(R"("")"), identity},
      {"dfu-json", dfu("7"), identity},
      {"dfu-json", dfu(R"("C")", "101"),
       "Save field /playerData/playerEntity/level is outside the supported range."},
      {"dfu-json", dfu(R"("C")", "20", "Daggerfall Unity Save Game v2"),
       "Not a supported Daggerfall Unity save."},
      // The first failing check decides.
      {"dfu-json", dfu(R"("")", "0", "other"), "Not a supported Daggerfall Unity save."},
  };
  for (const auto& c : cases) check(c);
}

// All three arguments are raw JSON. newf is normally a list of six byte values, but a row can pass
// a longer list or an object in its place.
std::string mm_section(std::string newf = "[90,69,76,68,65,51]", std::string quest = "7",
                       std::string health = "48") {
  return R"({"save":{"saveInfo":{"playerData":{"newf":)" + newf + R"(,"healthCapacity":)" + health +
         R"(},"inventory":{"questItems":)" + quest + "}}}}";
}

// An empty argument leaves that section's key out, which is how a row makes a save with one
// section or none.
std::string two_ship(std::string new_cycle, std::string owl, std::string version = "6") {
  std::string out = R"({"version":)" + version;
  if (!new_cycle.empty()) out += R"(,"newCycleSave":)" + new_cycle;
  if (!owl.empty()) out += R"(,"owlSave":)" + owl;
  return out + "}";
}

// Each section present gives one profile, the new cycle's first, whatever their values. One bad
// section fails the whole save: a good new cycle beside an owl section with healthCapacity 15
// yields no profiles.
TEST(TwoShipSave, ReadsNewCycleThenOwlSections) {
  // Entries of newf that are not byte values ("x", -1, 2.5) are skipped, so the list still matches
  // with them around the six numbers. A trailing 0 is a byte value and breaks the match, as does a
  // missing sixth number. An object in place of the list is a missing identity. A section whose
  // "save" is an array counts as absent, and gives the same text as having neither section.
  const JsonCase cases[] = {
      {"2ship-json", two_ship("", mm_section()), "", {{{"healthCapacity", 48}, {"questItems", 7}}}},
      {"2ship-json",
       two_ship(mm_section("[90,69,76,68,65,51]", "1", "320"), mm_section()),
       "",
       {{{"healthCapacity", 320}, {"questItems", 1}}, {{"healthCapacity", 48}, {"questItems", 7}}}},
      {"2ship-json",
       two_ship(mm_section(R"(["x",90,69,76,68,65,51,-1,2.5])"), ""),
       "",
       {{{"healthCapacity", 48}, {"questItems", 7}}}},
      {"2ship-json", two_ship(mm_section("[90,69,76,68,65]"), ""),
       "This Majora's Mask slot is not initialized."},
      {"2ship-json", two_ship(mm_section("[90,69,76,68,65,51,0]"), ""),
       "This Majora's Mask slot is not initialized."},
      {"2ship-json", two_ship(mm_section(R"({"0":90})"), ""),
       "Missing Majora's Mask save identity."},
      {"2ship-json", two_ship(mm_section(), mm_section("[90,69,76,68,65,51]", "7", "15")),
       "Save field /playerData/healthCapacity is outside the supported range."},
      {"2ship-json", two_ship(mm_section("[90,69,76,68,65,51]", "4294967296"), ""),
       "Save field /inventory/questItems is outside the supported range."},
      {"2ship-json", two_ship(R"({"save":[]})", ""),
       "No supported new-cycle or owl-save section found."},
      {"2ship-json", two_ship("", ""), "No supported new-cycle or owl-save section found."},
      {"2ship-json", two_ship(mm_section(), "", "9"),
       "Save field /version is outside the supported range."},
  };
  for (const auto& c : cases) check(c);
}

// Sixteen courses of seven stars, the given extra courses and flags.
std::string ghost(std::string extra_courses, std::string flags = "4278190080",
                  std::string ship = "{}") {
  // BOB is the first of the sixteen, so the loop adds C1 to C15. 127 has seven bits set. The extra
  // courses are appended as they stand and must begin with a comma; each adds to the table size
  // even when its value is 0.
  std::string courses = R"({"BOB":127)";
  for (int i = 1; i < 16; ++i) courses += R"(,"C)" + std::to_string(i) + R"(":127)";
  courses += extra_courses + "}";
  return R"({"version":2,"flags":)" + flags + R"(,"shipSaveData":)" + ship + R"(,"courseStars":)" +
         courses + "}";
}

// With the default flags the base is 7 + 112 = 119 stars, so X:1 reaches 120 and X:3, with two
// bits set, is refused at 121. X:255 with no flags gives 119 and not 120: a course value may use
// eight bits, but the top one is not counted. CG and CAKE_END are neither counted nor checked,
// since 999 and -4 pass and the total stays 112.
TEST(GhostshipSave, CountsStarsUpToOneHundredTwenty) {
  // Only the JSON value true for rando triggers this text in these rows; false and the number 1
  // leave the save accepted.
  const std::string refused =
      "Randomizer and game-marked cheated Ghostship saves are not supported by these standard-game "
      "goals.";
  // 0xFF000000: bits 24 to 30 are seven stars, bit 31 none; 16 × 7 more.
  const JsonCase cases[] = {
      {"ghost-json", ghost(R"(,"X":1)"), "", {{{"stars", 120}}}},
      {"ghost-json", ghost(R"(,"X":3)"), "This is not a supported standard 120-star save."},
      {"ghost-json", ghost(R"(,"X":255)", "0"), "", {{{"stars", 119}}}},
      {"ghost-json", ghost(R"(,"CG":999,"CAKE_END":-4)", "2147483648"), "", {{{"stars", 112}}}},
      {"ghost-json", ghost(R"(,"X":256)"), "Invalid course-star bitfield."},
      {"ghost-json", ghost(R"(,"X":-1)"), "Invalid course-star bitfield."},
      {"ghost-json", ghost(R"(,"X":1.0)"), "Invalid course-star bitfield."},
      {"ghost-json",
       ghost("", "4278190080", R"({"features":{"rando":false}})"),
       "",
       {{{"stars", 119}}}},
      {"ghost-json",
       ghost("", "4278190080", R"({"features":{"rando":1}})"),
       "",
       {{{"stars", 119}}}},
      {"ghost-json", ghost("", "4278190080", R"({"features":{"rando":true}})"), refused},
      {"ghost-json", ghost("", "4278190080", R"({"achievementSaveData":{"cheated":true}})"),
       refused},
      {"ghost-json", ghost("", "4294967296"), "Save field /flags is outside the supported range."},
      {"ghost-json", R"({"version":1,"flags":0,"courseStars":[]})",
       "Missing Ghostship course-star data."},
      {"ghost-json", R"({"version":1,"flags":0,"courseStars":{"WF":1}})",
       "Unsupported Ghostship course table."},
      // 26 entries at most.
      {"ghost-json",
       ghost(R"(,"X1":0,"X2":0,"X3":0,"X4":0,"X5":0,"X6":0,"X7":0,"X8":0,"X9":0,"X10":0,"X11":0)"),
       "Unsupported Ghostship course table."},
      {"ghost-json",
       ghost(R"(,"X1":0,"X2":0,"X3":0,"X4":0,"X5":0,"X6":0,"X7":0,"X8":0,"X9":0,"X10":0)"),
       "",
       {{{"stars", 119}}}},
      {"ghost-json", R"({"version":3})", "Save field /version is outside the supported range."},
  };
  for (const auto& c : cases) check(c);
}

}  // namespace
