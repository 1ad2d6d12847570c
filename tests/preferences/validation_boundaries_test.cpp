// The whole-document check at the edges of its limits, each with its text.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/catalogue.hpp"
#include "preferences/preferences_validation.hpp"

namespace {

using preferences::PreferencesDocument;

// Milliseconds, fixed so that the discovery start time can be placed exactly one day ahead, and
// then one millisecond more.
constexpr std::uint64_t NOW = 1'800'000'000'000;

// Reads the ids from the bundled catalogue instead of listing them, so the discovery cases follow
// the catalogue as it changes. A catalogue that fails to load gives an empty list.
std::vector<std::string> catalogue_ids() {
  std::vector<std::string> ids;
  const auto projects = catalogue::load_bundled_catalogue();
  if (projects)
    for (const auto& g : *projects) ids.push_back(g.id);
  return ids;
}

// `n` catalogue ids, repeating once the catalogue runs out.
std::vector<std::string> project_ids(std::size_t n) {
  // The index wraps around: with three ids, n = 5 would give ids 0, 1, 2, 0, 1. The queue case
  // that takes 12 and passes therefore needs at least 12 catalogue ids.
  const auto all = catalogue_ids();
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(all[i % all.size()]);
  return out;
}

// Gives "tag 0", "tag 1" and so on, all distinct and in lower case, so that "TAG 0" in the cases
// below repeats one by case alone.
std::vector<std::string> tags(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("tag " + std::to_string(i));
  return out;
}

// Distinct ids and names keep the uniqueness rules satisfied, so the count is all that a case
// tests.
void collections(PreferencesDocument& d, int n) {
  for (int i = 0; i < n; ++i)
    d.collections.push_back({"c-" + std::to_string(i), "Shelf " + std::to_string(i), "mint", {}});
}

TEST(ValidationBoundaries, Table) {
  // Declared before the table because the cover cases capture it by reference.
  const std::string hex64(64, 'A');
  const struct {
    const char* label;
    std::function<void(PreferencesDocument&)> change;
    const char* text;  // nullptr: passes
  } cases[] = {
      {"12 tags", [](auto& d) { d.games["zelda64"].tags = tags(12); }, nullptr},
      {"13 tags", [](auto& d) { d.games["zelda64"].tags = tags(13); }, "Invalid game preference."},
      {"13 tags, one a case repeat",
       [](auto& d) {
         // Thirteen entries but twelve distinct tags, which passes. The next case also has twelve
         // distinct tags but fourteen entries and is refused, so the limit is not simply a count
         // of distinct tags.
         d.games["zelda64"].tags = tags(12);
         d.games["zelda64"].tags.push_back("TAG 0");
       },
       nullptr},
      {"14 tags, two case repeats",
       [](auto& d) {
         d.games["zelda64"].tags = tags(12);
         d.games["zelda64"].tags.push_back("TAG 0");
         d.games["zelda64"].tags.push_back("TAG 1");
       },
       "Invalid game preference."},
      {"40 collections", [](auto& d) { collections(d, 40); }, nullptr},
      {"41 collections", [](auto& d) { collections(d, 41); },
       "Unsupported preferences version or size."},
      {"names equal by Unicode lower case",
       [](auto& d) {
         // The letters that differ lie outside ASCII, so a comparison that lower-cased just A to Z
         // would miss this clash.
         d.collections = {{"c-a", "Über", "mint", {}}, {"c-b", "üBER", "blue", {}}};
       },
       "Invalid collection in local data."},
      {"names equal by Greek lower case",
       [](auto& d) {
         d.collections = {{"c-a", "ΣΟΦΊΑ", "mint", {}}, {"c-b", "σοφία", "blue", {}}};
       },
       "Invalid collection in local data."},
      {"lower-casing is not case folding",
       [](auto& d) {
         // Lower-casing gives "straße" and "strasse", which differ, so both names may stand. Full
         // case folding would turn ß into ss and make them equal.
         d.collections = {{"c-a", "Straße", "mint", {}}, {"c-b", "STRASSE", "blue", {}}};
       },
       nullptr},
      {"cover of 64 upper-case digits", [&](auto& d) { d.games["zelda64"].cover = hex64 + ".png"; },
       nullptr},
      {"cover with an upper-case extension",
       [&](auto& d) { d.games["zelda64"].cover = hex64 + ".PNG"; }, "Invalid game preference."},
      {"cover of 63 digits", [&](auto& d) { d.games["zelda64"].cover = hex64.substr(1) + ".png"; },
       "Invalid game preference."},
      {"cover of a non-hex digit",
       [&](auto& d) { d.games["zelda64"].cover = "g" + hex64.substr(1) + ".png"; },
       "Invalid game preference."},
      {"batch 999,999", [](auto& d) { d.discovery.batch = 999'999; }, nullptr},
      {"batch 1,000,000", [](auto& d) { d.discovery.batch = 1'000'000; }, nullptr},
      {"batch 1,000,001", [](auto& d) { d.discovery.batch = 1'000'001; },
       "Invalid discovery preferences."},
      {"every project visited", [](auto& d) { d.discovery.visited = catalogue_ids(); }, nullptr},
      // Past the limit the count decides; within it the repeats do.
      {"1,000 visited with repeats", [](auto& d) { d.discovery.visited = project_ids(1'000); },
       "Discovery contains an unknown or repeated project."},
      {"1,001 visited", [](auto& d) { d.discovery.visited = project_ids(1'001); },
       "Invalid discovery preferences."},
      {"queue of 12 at its end",
       [](auto& d) {
         // The cursor may equal the queue's length, here 12 of 12, meaning one past the last
         // entry. At 13 it is refused.
         d.discovery.queue = project_ids(12);
         d.discovery.cursor = 12;
       },
       nullptr},
      {"cursor past the queue",
       [](auto& d) {
         d.discovery.queue = project_ids(12);
         d.discovery.cursor = 13;
       },
       "Invalid discovery preferences."},
      {"queue of 13", [](auto& d) { d.discovery.queue = project_ids(13); },
       "Invalid discovery preferences."},
      {"100 excluded genres with repeats",
       [](auto& d) { d.discovery.excluded_genres.assign(100, "Shooter"); },
       "Discovery genres must be unique."},
      {"101 excluded genres", [](auto& d) { d.discovery.excluded_genres.assign(101, "Shooter"); },
       "Invalid discovery preferences."},
      {"genre spelled in another case", [](auto& d) { d.discovery.excluded_genres = {"shooter"}; },
       "Invalid discovery preferences."},
      {"started a day ahead", [](auto& d) { d.discovery.started_at = NOW + 86'400'000; }, nullptr},
      {"started a day and 1 ms ahead", [](auto& d) { d.discovery.started_at = NOW + 86'400'001; },
       "Invalid discovery preferences."},
  };
  for (const auto& c : cases) {
    auto doc = preferences::default_preferences_document();
    c.change(doc);
    // No registry is passed, unlike in the other validation tests, and no case here touches
    // achievements.
    const auto result = preferences::validate_preferences_document(doc, NOW);
    // The label goes with the failure, and since EXPECT does not stop the loop, one run reports
    // all the failing cases.
    EXPECT_EQ(result ? std::string("passes") : result.error(), c.text ? c.text : "passes")
        << c.label;
  }
}

}  // namespace
