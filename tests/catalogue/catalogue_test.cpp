/*
 * Pins down the catalogue text built into the program and the rules for reading and searching it.
 * The bundled tests load the real document and fix its counts, order, field forms and exact
 * layout, so an edit to the catalogue usually needs matching numbers here. The reading tests use
 * small texts made in code to show what is accepted or refused. Lookups are tested both on the
 * bundled list and on a list passed in.
 */
#include "catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "catalogue/embedded_documents.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

using catalogue::Game;

// Counts characters rather than bytes by skipping UTF-8 continuation bytes, which have the form
// 10xxxxxx. The dash in "Jak and Daxter — OpenGOAL" takes three bytes, so that title has 27 bytes
// but counts as 25.
std::size_t chars(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Tallies the games by the text field that the member pointer selects, so one helper serves
// status, kind, genre and original.
std::map<std::string, int> count_by(const std::vector<Game>& games, std::string Game::*field) {
  std::map<std::string, int> counts;
  for (const auto& g : games) ++counts[g.*field];
  return counts;
}

TEST(BundledCatalogue, HoldsTheFiftyProjectsInDocumentOrder) {
  auto games = catalogue::load_bundled_catalogue();
  ASSERT_TRUE(games) << games.error();
  ASSERT_EQ(games->size(), 50u);
  EXPECT_EQ(games->front().id, "zelda64");
  EXPECT_EQ(games->back().id, "f-zero-gx-static-recomp");
  // A record from the middle guards the order between the two ends, and its title shows that text
  // beyond ASCII survives loading.
  EXPECT_EQ((*games)[23].id, "jak-and-daxter-opengoal");
  EXPECT_EQ((*games)[23].title, "Jak and Daxter — OpenGOAL");

  // Whole maps are compared, so a misspelt or new value fails as well as a wrong count. The
  // numbers in each map add up to 50; a project added or moved must keep that sum equal to the
  // catalogue's size.
  EXPECT_EQ(count_by(*games, &Game::status), (std::map<std::string, int>{{"available", 30},
                                                                         {"experimental", 11},
                                                                         {"development", 7},
                                                                         {"source-only", 1},
                                                                         {"build-kit", 1}}));
  EXPECT_EQ(count_by(*games, &Game::kind), (std::map<std::string, int>{{"Static recompilation", 23},
                                                                       {"Decompilation port", 18},
                                                                       {"Engine recreation", 8},
                                                                       {"Source port", 1}}));
  EXPECT_EQ(count_by(*games, &Game::genre), (std::map<std::string, int>{{"Platformer", 23},
                                                                        {"Adventure", 10},
                                                                        {"Role-playing", 6},
                                                                        {"Shooter", 4},
                                                                        {"Simulation", 2},
                                                                        {"Rhythm", 2},
                                                                        {"Action", 1},
                                                                        {"Strategy", 1},
                                                                        {"Racing", 1}}));
  // Only the number of values and five of the 15 counts are fixed here; those five cover 31 games.
  const auto originals = count_by(*games, &Game::original);
  EXPECT_EQ(originals.size(), 15u);
  EXPECT_EQ(originals.at("PC"), 10);
  EXPECT_EQ(originals.at("NES"), 8);
  EXPECT_EQ(originals.at("Nintendo 64"), 7);
  EXPECT_EQ(originals.at("RSDK / PC"), 4);
  EXPECT_EQ(originals.at("See source guide"), 2);
}

TEST(BundledCatalogue, EveryRecordKeepsToItsForms) {
  auto games = catalogue::load_bundled_catalogue();
  ASSERT_TRUE(games);
  // regex_match must cover the whole id: lower-case words and digits joined by single hyphens,
  // with no hyphen at either end.
  const std::regex id_form("[a-z0-9]+(-[a-z0-9]+)*");
  // The artwork names carry 12 hexadecimal digits and end in their width, 640 for cards and 960
  // for scenes, so an image swapped between the two fields fails.
  const std::regex card("artwork/[a-z0-9-]+-card-v2-[0-9a-f]{12}-640\\.webp");
  const std::regex scene("artwork/[a-z0-9-]+-scene-v2-[0-9a-f]{12}-960\\.webp");
  std::set<std::string> ids;
  for (const auto& g : *games) {
    SCOPED_TRACE(g.id);
    EXPECT_TRUE(ids.insert(g.id).second);
    EXPECT_TRUE(std::regex_match(g.id, id_form));
    // Plain size is enough for ids, since the form above allows only ASCII; the texts below are
    // measured in characters.
    EXPECT_GE(g.id.size(), 6u);
    EXPECT_LE(g.id.size(), 35u);
    EXPECT_LE(chars(g.title), 35u);
    EXPECT_LE(chars(g.requirements), 144u);
    EXPECT_LE(chars(g.description), 181u);
    EXPECT_LE(chars(g.developer), 15u);
    EXPECT_FALSE(g.requirements.empty() || g.description.empty() || g.developer.empty());
    EXPECT_TRUE(std::regex_match(g.image, card));
    EXPECT_TRUE(std::regex_match(g.hero, scene));
  }
}

TEST(BundledCatalogue, TextIsPrettyWithThirteenKeysAndAFinalLineFeed) {
  const auto& text = catalogue::BUNDLED_CATALOGUE_TEXT;
  auto value = json::parse(text);
  ASSERT_TRUE(value) << value.error();
  auto rewritten = json::write(*value, json::Form::pretty);
  ASSERT_TRUE(rewritten);
  // Writing the parsed value again must give the same bytes plus one line feed, so hand-made
  // spacing or a different escape in the document fails.
  EXPECT_EQ(*rewritten + "\n", text);
  const std::vector<std::string> keys = {
      "id",    "title",     "status",  "kind",   "original", "requirements", "description",
      "genre", "developer", "version", "source", "image",    "hero"};
  for (const auto& project : *value) {
    std::vector<std::string> got;
    for (const auto& [k, v] : json::members(project)) {
      got.push_back(k);
      EXPECT_TRUE(v.is_string());
    }
    // Comparing lists rather than sets fixes the order of the 13 keys and shows up a missing or
    // extra one.
    EXPECT_EQ(got, keys);
  }
}

TEST(FindCatalogueProject, MatchesTheIdByteForByte) {
  auto zelda = catalogue::find_catalogue_project("zelda64");
  ASSERT_TRUE(zelda);
  EXPECT_EQ(zelda->title, "Zelda 64: Recompiled");
  EXPECT_EQ(zelda->status, "available");
  EXPECT_EQ(zelda->source, "https://github.com/Zelda64Recomp/Zelda64Recomp");
  EXPECT_TRUE(catalogue::is_catalogue_project("2-ship-2-harkinian"));
  // The lookup without a copy finds the same record, parsed once.
  const catalogue::Game* bundled = catalogue::find_bundled_project("zelda64");
  ASSERT_NE(bundled, nullptr);
  EXPECT_EQ(*bundled, *zelda);
  // The same address twice means the records are kept between calls and the pointer stays usable;
  // find_catalogue_project hands out a value instead.
  EXPECT_EQ(catalogue::find_bundled_project("zelda64"), bundled);
  // Ids are neither trimmed nor case-folded, and an id of the custom- form is not a catalogue
  // project. The copying lookup reports an error where the pointer lookup gives null.
  for (const char* id : {"Zelda64", " zelda64", "zelda64 ", "", "custom-1700000000000"}) {
    SCOPED_TRACE(id);
    auto found = catalogue::find_catalogue_project(id);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "Unknown PC catalogue project.");
    EXPECT_FALSE(catalogue::is_catalogue_project(id));
    EXPECT_EQ(catalogue::find_bundled_project(id), nullptr);
  }
}

TEST(ReadCatalogue, ReadsEachRecordByItsRules) {
  // The inside of an object without its braces, so each case can add fields before closing it.
  // Status and hero may be left out and read as empty.
  const std::string base = R"("id":"abcdef","title":"T","source":"https://github.com/a/b")";
  auto missing_status = catalogue::read_catalogue("[{" + base + "}]");
  ASSERT_TRUE(missing_status);
  EXPECT_EQ((*missing_status)[0].status, "");
  EXPECT_EQ((*missing_status)[0].hero, "");

  // Unknown fields are ignored whatever their type, and white space may follow the array.
  auto extra = catalogue::read_catalogue("[{" + base +
                                         R"(,"version":"Latest release","n":5,"o":{"x":[1]}}] )"
                                         "\n\t\r");
  ASSERT_TRUE(extra);
  EXPECT_EQ((*extra)[0].id, "abcdef");

  // Any fault refuses the whole text with one message. A null status is refused although a missing
  // one is not, and a repeated title fails instead of the last one winning.
  const std::string refused[] = {
      R"([{"id":"abcdef","source":"https://github.com/a/b"}])",  // no title
      "[{" + base + R"(,"title":"U"}])",                         // title twice
      "[{" + base + "}] x",                                      // text after the array
      "[{" + base + R"(,"status":null}])",                       // not a string
      "{" + base + "}",                                          // not an array
      "\xEF\xBB\xBF[{" + base + "}]",                            // byte-order mark
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    auto read = catalogue::read_catalogue(text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Bundled catalogue unavailable.");
  }
}

// Reading does not refuse repeated ids, so the search settles it by taking the earlier record. In
// the bundled list the uniqueness check above keeps this from arising.
TEST(FindCatalogueProject, TakesTheFirstMatchOfAList) {
  auto games = catalogue::read_catalogue(
      R"([{"id":"abcdef","title":"First","source":"s"},{"id":"abcdef","title":"Second","source":"s"}])");
  ASSERT_TRUE(games);
  auto found = catalogue::find_catalogue_project(*games, "abcdef");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "First");
}

}  // namespace
