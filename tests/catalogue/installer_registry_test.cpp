/*
 * Checks the bundled installer registry from three sides: the data itself, the validator that
 * accepts or refuses a registry, and the reader that turns JSON text into one. The data tests look
 * at the parsed registry, at the raw embedded text and at lookups by id, so counts, order and
 * individual values are all pinned. The validator test copies the bundled registry, breaks one
 * thing through a callback and compares the resulting message. The reader test builds small JSON
 * texts by hand, which shows what is decided while parsing rather than during validation.
 */
#include "catalogue/installer_registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue/embedded_documents.hpp"
#include "catalogue/registry_validation.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

using catalogue::InstallerRegistry;
using catalogue::Support;

// The comparison with a recipe's excludes is element by element, so the order here matters as much
// as the words do.
const std::vector<std::string> STANDARD_EXCLUDES = {"source", "symbols", "pdb", "debug",    "linux",
                                                    "macos",  "android", "arm", "installer"};

// The totals depend on each other: 39 engine, 10 manual and 1 setup entries make 50, and the 39
// plus 1 that carry a recipe make 40. Adding or changing a project in the bundled data therefore
// means updating several of these numbers together.
TEST(BundledRegistry, ValidatesAndHoldsFortyRecipes) {
  EXPECT_TRUE(catalogue::validate_installer_registry());
  const auto& registry = catalogue::installer_registry();
  ASSERT_EQ(registry.size(), 50u);
  std::map<std::string, int> modes;
  int recipes = 0, pins = 0, dependencies = 0, engine_recipes = 0, setup_recipes = 0;
  for (const auto& [id, support] : registry) {
    ++modes[support.mode];
    // Entries without a recipe still count towards their mode above, but have nothing further to
    // tally.
    if (!support.recipe) continue;
    ++recipes;
    // The comparison yields 0 or 1, so adding it counts the matching entries.
    engine_recipes += support.mode == "engine";
    setup_recipes += support.mode == "setup";
    pins += static_cast<int>(support.recipe->pins.size());
    dependencies += support.recipe->dependency.has_value();
    // This one project has a shorter exclude list, which CarriesTheNamedRecipeDetails checks
    // separately.
    if (id != "r-e-l-i-v-e") {
      EXPECT_EQ(support.recipe->excludes, STANDARD_EXCLUDES) << id;
    }
  }
  EXPECT_EQ(modes, (std::map<std::string, int>{{"engine", 39}, {"manual", 10}, {"setup", 1}}));
  EXPECT_EQ(recipes, 40);
  EXPECT_EQ(engine_recipes, 39);
  EXPECT_EQ(setup_recipes, 1);
  EXPECT_EQ(pins, 2);
  EXPECT_EQ(dependencies, 1);
}

// Works on the embedded text rather than the parsed registry, because spelling, spacing and member
// order are lost once the text has become a registry.
TEST(BundledRegistry, MembersFollowTheCatalogueInOrder) {
  auto value = json::parse(catalogue::BUNDLED_INSTALLER_REGISTRY_TEXT);
  ASSERT_TRUE(value);
  auto rewritten = json::write(*value, json::Form::pretty);
  ASSERT_TRUE(rewritten);
  // The writer ends without a newline while the embedded text has one, hence the appended "\n".
  // Any hand edit that departs from the pretty form, such as different indentation, fails here.
  EXPECT_EQ(*rewritten + "\n", catalogue::BUNDLED_INSTALLER_REGISTRY_TEXT);
  // Each top-level member is a project id, so a version key would be taken for a project and would
  // also break the key comparison below.
  EXPECT_FALSE(value->contains("version"));
  auto games = catalogue::load_bundled_catalogue();
  ASSERT_TRUE(games);
  std::vector<std::string> ids, keys;
  for (const auto& g : *games) ids.push_back(g.id);
  for (const auto& [k, v] : json::members(*value)) {
    keys.push_back(k);
    // A recipe is null or carries its full set of nine keys, including those whose value is empty
    // or null.
    if (!v["recipe"].is_null()) {
      EXPECT_EQ(v["recipe"].size(), 9u) << k;  // every key written
    }
  }
  // Comparing whole vectors catches a missing project, an extra one and a wrong position at once.
  EXPECT_EQ(keys, ids);
}

TEST(BundledRegistry, CarriesTheNamedRecipeDetails) {
  const auto* jak = catalogue::find_installer_support("jak-ii-opengoal");
  ASSERT_TRUE(jak && jak->recipe);
  EXPECT_EQ(jak->recipe->arguments, (std::vector<std::string>{"--game", "jak2"}));
  EXPECT_EQ(jak->recipe->setup, "jak2");
  EXPECT_EQ(jak->recipe->executable, "gk.exe");

  const auto* relive = catalogue::find_installer_support("r-e-l-i-v-e");
  ASSERT_TRUE(relive && relive->recipe);
  // Starting from the shared list and removing one word keeps the others in order, so the
  // comparison still proves that "debug" is the sole difference.
  auto without_debug = STANDARD_EXCLUDES;
  std::erase(without_debug, "debug");
  EXPECT_EQ(relive->recipe->excludes, without_debug);

  const auto* doukutsu = catalogue::find_installer_support("doukutsu-rs");
  ASSERT_TRUE(doukutsu && doukutsu->recipe);
  EXPECT_EQ(doukutsu->recipe->format, "exe");
  EXPECT_EQ(catalogue::find_installer_support("openenroth")->recipe->channel, "nightly");
  EXPECT_EQ(
      catalogue::find_installer_support("sd-gundam-dimension-war-recompiled")->recipe->channel,
      "prerelease");
  EXPECT_EQ(catalogue::find_installer_support("blinx-2-masters-of-time-space")->mode, "setup");

  // A pin ties a recipe to one exact asset, so its ids, name and size are compared literally and
  // have to change together when the pinned release does.
  const auto& rigel = catalogue::find_installer_support("rigelengine")->recipe->pins;
  ASSERT_EQ(rigel.size(), 1u);
  EXPECT_EQ(rigel[0].release_id, 85632621u);
  EXPECT_EQ(rigel[0].asset_id, 87717569u);
  EXPECT_EQ(rigel[0].name, "rigelengine_win_x64.zip");
  EXPECT_EQ(rigel[0].bytes, 2361055u);
  const auto& starship = catalogue::find_installer_support("starship")->recipe->pins;
  ASSERT_EQ(starship.size(), 1u);
  EXPECT_EQ(starship[0].release_id, 220828885u);
  EXPECT_EQ(starship[0].asset_id, 258082402u);
  EXPECT_EQ(starship[0].name, "Starship-Barnard-Alfa-Windows.zip");
  EXPECT_EQ(starship[0].bytes, 4218590u);

  const auto& dependency =
      catalogue::find_installer_support("sonic-mania-decompilation")->recipe->dependency;
  ASSERT_TRUE(dependency);
  EXPECT_EQ(dependency->name, "v5-windows-x64.zip");
  EXPECT_EQ(dependency->bytes, 1523089u);
  EXPECT_EQ(dependency->required_tag, "v1.1.1");
  EXPECT_EQ(dependency->module, "v5U/Game.dll");
  // Building the address from the repository field proves that the two agree. The tag in the path
  // is also the required_tag checked above, v1.1.1.
  EXPECT_EQ(dependency->url, "https://github.com/" + dependency->repository +
                                 "/releases/download/v1.1.1/v5-windows-x64.zip");

  // These ten ids are the whole manual group counted in the first test. A project that gains a
  // recipe has to leave this list and change the counts there.
  for (const char* manual :
       {"doom-snes-recompiled", "dragon-warrior-iv-nes-recomp", "super-mario-bros-3-nes-recomp",
        "metroid-prime-native-vr-recomp", "crazy-taxi-dreamcast-recomp", "jak-3-opengoal",
        "tomb-raider-iv-trx", "openmw", "metropolismania-pc", "f-zero-gx-static-recomp"}) {
    const auto* support = catalogue::find_installer_support(manual);
    ASSERT_TRUE(support) << manual;
    EXPECT_EQ(support->mode, "manual");
    EXPECT_FALSE(support->recipe);
  }
  // Lookup is case-sensitive: "zelda64" is a bundled id, yet "Zelda64" gives a null pointer. An id
  // outside the registry gives null as well, so callers have to test the result.
  EXPECT_EQ(catalogue::find_installer_support("Zelda64"), nullptr);
  EXPECT_EQ(catalogue::find_installer_support("custom-1"), nullptr);
}

// Notes are shared between projects, so the test groups entries by their text. The two texts named
// below cover 31 + 6 = 37 of the 50 entries, which leaves 13 entries for the other 12 texts.
TEST(BundledRegistry, NotesAreFourteenTextsWithinTheirLimits) {
  std::map<std::string, int> texts;
  for (const auto& [id, support] : catalogue::installer_registry()) {
    std::size_t chars = 0;
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes, whose top two bits are
    // 10. The curly apostrophe in the text below takes three bytes, E2 80 99, but adds 1 because
    // the last two are skipped.
    for (unsigned char c : support.notes) chars += (c & 0xC0) != 0x80;
    EXPECT_GE(chars, 98u) << id;
    EXPECT_LE(chars, 250u) << id;
    ++texts[support.notes];
  }
  EXPECT_EQ(texts.size(), 14u);
  // The lookup with at() throws when the text is absent, so rewording a note in the data fails
  // this test even if the counts stay the same.
  EXPECT_EQ(
      texts.at("Install the engine, then supply your own original data using the developer’s "
               "setup guide. Lanternoak manages engine files; it does not supply the original "
               "game."),
      31);
  EXPECT_EQ(texts.at("No official Windows release package is currently published. Follow the "
                     "project progress and add a build you create yourself."),
            6);
}

// One mutated registry per rule; the member that breaks it decides the text.
struct Mutation {
  const char* name;
  // Receives a private copy of the bundled registry and may alter it freely.
  std::function<void(InstallerRegistry&)> change;
  const char* expected;  // nullptr: still valid
};

// Uses at() so that a mistyped id throws. With operator[] it would silently add a new member and
// the case would test something else.
Support& member(InstallerRegistry& r, const char* id) {
  return r.at(id);
}
catalogue::Recipe& recipe_of(InstallerRegistry& r, const char* id) {
  // The entry must have a recipe, since the optional is dereferenced without a check. Manual
  // entries therefore cannot be used here.
  return *r.at(id).recipe;
}

// One text for each stage of the check on a member: its id, then its mode and notes, then its
// recipe.
constexpr const char* UNKNOWN = "Unknown PC catalogue project.";
constexpr const char* SUPPORT = "Invalid bundled installation support.";
constexpr const char* RECIPE = "Invalid bundled installer recipe.";

// Besides the rules themselves, the table fixes their precedence. Within a member the id outranks
// everything else, and between members the one that sorts first outranks the later ones.
TEST(ValidateInstallerRegistry, EachRuleDecidesItsText) {
  const Mutation cases[] = {
      {"unknown id, everything else wrong too",
       [](auto& r) {
         // Wrong mode, empty notes and an empty recipe would each be refused on their own. The
         // expected text shows that the id is looked at before any of them.
         Support bad{"Engine", "", catalogue::Recipe{}};
         r["not-a-catalogue-project"] = bad;
       },
       UNKNOWN},
      {"id in other case", [](auto& r) { r["Zelda64"] = r.at("zelda64"); }, UNKNOWN},
      {"mode with a capital", [](auto& r) { member(r, "zelda64").mode = "Engine"; }, SUPPORT},
      {"empty mode", [](auto& r) { member(r, "openmw").mode = ""; }, SUPPORT},
      {"empty notes", [](auto& r) { member(r, "openmw").notes = ""; }, SUPPORT},
      {"notes of one blank", [](auto& r) { member(r, "openmw").notes = " "; }, nullptr},
      {"manual with a recipe",
       [](auto& r) {
         auto& s = member(r, "zelda64");
         // The recipe stays in place, so the clash is between mode and recipe. The reverse is
         // allowed: engine and setup entries without a recipe pass in the cases below.
         s.mode = "manual";
       },
       RECIPE},
      {"engine without a recipe", [](auto& r) { member(r, "zelda64").recipe.reset(); }, nullptr},
      {"setup without a recipe",
       [](auto& r) { member(r, "blinx-2-masters-of-time-space").recipe.reset(); }, nullptr},
      {"empty includes", [](auto& r) { recipe_of(r, "zelda64").includes.clear(); }, RECIPE},
      {"format in capitals", [](auto& r) { recipe_of(r, "zelda64").format = "ZIP"; }, RECIPE},
      {"format 7z", [](auto& r) { recipe_of(r, "zelda64").format = "7z"; }, RECIPE},
      {"channel beta", [](auto& r) { recipe_of(r, "zelda64").channel = "beta"; }, RECIPE},
      {"channel in capitals", [](auto& r) { recipe_of(r, "zelda64").channel = "Stable"; }, RECIPE},
      {"executable with a folder",
       [](auto& r) { recipe_of(r, "zelda64").executable = "bin\\game.exe"; }, RECIPE},
      {"empty excludes, arguments and setup text",
       [](auto& r) {
         auto& recipe = recipe_of(r, "zelda64");
         recipe.excludes.clear();
         recipe.arguments.clear();
         recipe.setup = "anything";
         // A pin with default values passes too, so a valid registry says nothing about the
         // contents of its pins.
         recipe.pins.push_back({});
       },
       nullptr},
      {"the member sorting first decides",
       [](auto& r) {
         recipe_of(r, "zelda64").format = "ZIP";         // sorts last
         member(r, "2-ship-2-harkinian").mode = "beta";  // sorts first
       },
       SUPPORT},
      {"an unknown id sorting first decides",
       [](auto& r) {
         // Both members are wrong. "0-" sorts before "2-", so the unknown id is met first and the
         // mode error is not reported.
         member(r, "2-ship-2-harkinian").mode = "beta";
         r["0-not-a-project"] = r.at("openmw");
       },
       UNKNOWN},
      {"an empty registry", [](auto& r) { r.clear(); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one mutation from leaking into the next.
    InstallerRegistry registry = catalogue::installer_registry();
    c.change(registry);
    auto result = catalogue::validate_installer_registry(registry);
    if (c.expected == nullptr) {
      EXPECT_TRUE(result) << result.error();
    } else {
      // Has to be an ASSERT, because the next line reads error(), which exists only on failure.
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST(IsBareFileName, AcceptsOnlyOneOrdinaryName) {
  // Three dots are an ordinary name, unlike one or two, and a leading dot or a space inside is
  // accepted.
  for (const char* good : {"game.exe", "Start Game.exe", "gk.exe", "a", "...", ".hidden"})
    EXPECT_TRUE(catalogue::is_bare_file_name(good)) << good;
  // Either kind of slash is refused wherever it stands, even at the end, and so is a colon:
  // "C:game.exe" has no slash but still names a drive.
  for (const char* bad :
       {"", ".", "..", "bin\\game.exe", "bin/game.exe", "C:game.exe", "c:", "game.exe\\",
        "game.exe/", "\\game.exe", "/game.exe", "\\\\server\\share\\game.exe"})
    EXPECT_FALSE(catalogue::is_bare_file_name(bad)) << bad;
}

TEST(ReadInstallerRegistry, ReadsOptionalPartsAndRefusesBadNumbers) {
  // Holds seven of the nine recipe keys and has no closing brace, so each text below can append
  // its own pins and dependency.
  const std::string recipe_head =
      R"("executable":"a.exe","format":"zip","includes":["a"],"excludes":[],"channel":"stable","arguments":[],"setup":"")";
  auto absent = catalogue::read_installer_registry(
      R"({"zelda64":{"mode":"engine","notes":"n","recipe":{)" + recipe_head + R"(,"pins":[]}}})");
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_FALSE(absent->at("zelda64").recipe->dependency);
  auto null_dependency =
      catalogue::read_installer_registry(R"({"zelda64":{"mode":"engine","notes":"n","recipe":{)" +
                                         recipe_head + R"(,"pins":[],"dependency":null}}})");
  ASSERT_TRUE(null_dependency);
  EXPECT_FALSE(null_dependency->at("zelda64").recipe->dependency);

  // A repeated project id is accepted and the later one wins, whereas a repeated key inside a
  // member is refused at the end of this test.
  auto later = catalogue::read_installer_registry(
      R"({"openmw":{"mode":"manual","notes":"first"},"openmw":{"mode":"manual","notes":"second"}})");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("openmw").notes, "second");

  // The byte count has to be written as a plain non-negative integer. Even 1e3 is refused,
  // although its value is the whole number 1000.
  for (const char* bytes : {"-1", "1.5", "1e3", "\"5\""}) {
    SCOPED_TRACE(bytes);
    const std::string pin = std::string(R"({"releaseId":1,"assetId":2,"name":"a.zip","bytes":)") +
                            bytes + R"(,"sha256":"x"})";
    EXPECT_FALSE(
        catalogue::read_installer_registry(R"({"zelda64":{"mode":"engine","notes":"n","recipe":{)" +
                                           recipe_head + R"(,"pins":[)" + pin + "]}}}"));
  }
  // Missing notes fail while reading. Notes that are present but empty are a matter for the
  // validator.
  EXPECT_FALSE(catalogue::read_installer_registry(R"({"openmw":{"mode":"manual"}})"));
  EXPECT_FALSE(catalogue::read_installer_registry(
      R"({"openmw":{"mode":"manual","notes":"n","notes":"m"}})"));
}

}  // namespace
