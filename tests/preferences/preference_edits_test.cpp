// The preference edits against a real data folder: what each stores, its
// refusals in their order, and that a refused edit or a failed write leaves
// memory and disk as they were.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "json/record.hpp"
#include "preferences/bulk_library_edit.hpp"
#include "preferences/collection_edits.hpp"
#include "preferences/game_preference_edits.hpp"
#include "support/blocked_save.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using namespace preferences;

// The edits take the current time as an argument, so the tests pass this fixed clock and can
// compare ids and stored times exactly. Times are in milliseconds: a day is 24 * 60 * 60 * 1000 =
// 86,400,000.
constexpr std::uint64_t NOW = 1'800'000'000'000;
constexpr std::uint64_t DAY = 86'400'000;

// Folds success and refusal into one string, so a single comparison checks both, and a failing
// test prints the refusal it got instead of a bare false.
std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}
// The same for edits that return a value. The value is dropped here, so a test that needs it keeps
// the result itself and checks it with ASSERT_TRUE first.
template <class T>
std::string outcome(const Result<T>& r) {
  return r ? std::string("ok") : r.error();
}

// A file that can't be opened gives a marker instead of an empty string, so a before and after
// comparison tells a file that vanished from one that was emptied. Binary mode keeps line ends as
// they are on disk.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest builds a new fixture object for each test, so the folder and the state are never
// shared between tests, and a test may leave both in whatever condition it likes.
class PreferenceEdits : public ::testing::Test {
 protected:
  // The folder has to exist before the first save. The path is filled in here because it depends
  // on the scratch folder, which is built before this body runs.
  PreferenceEdits() {
    fs::create_directories(scratch.path());
    state.path = scratch / "preferences-v1.json";
  }

  // Saves the document as it stands, so the disk holds a known text.
  void store(PreferencesDocument doc) {
    // A failed ASSERT leaves only this helper, not the test that called it. The failure is still
    // reported, but the test goes on with whatever the state then holds.
    ASSERT_EQ(outcome(save_preferences_document(state, std::move(doc), NOW)), "ok");
  }

  // The write fails from now on.
  void block_writes() { test_support::block_saves_of(scratch / "preferences-v1.json"); }

  // Runs `edit`, expects `text`, and checks that memory and disk are unchanged.
  template <class Edit>
  void expect_refused(Edit edit, const std::string& text) {
    // The edit comes in as a lambda because it has to run after these two snapshots. If the caller
    // passed a finished result, the state after the edit would be compared with itself.
    const auto memory = state.document;
    const auto disk = read_text(state.path);
    // EXPECT and not ASSERT, so a wrong text doesn't hide a change to memory or disk. The text is
    // added to the other two checks to show which row of a table failed.
    EXPECT_EQ(outcome(edit()), text);
    EXPECT_EQ(state.document, memory) << text;
    EXPECT_EQ(read_text(state.path), disk) << text;
  }

  // The document as the disk holds it.
  PreferencesDocument on_disk() {
    // Reads the bytes back through the JSON reader, so a comparison with memory also covers
    // writing. If the file is missing or unreadable the failure is recorded, and the default
    // document is returned so that the caller can carry on.
    auto read = json::read_text<PreferencesDocument>(read_text(state.path));
    EXPECT_TRUE(read.has_value());
    return read ? *read : PreferencesDocument{};
  }

  test_support::ScratchFolder scratch;
  // Memory starts with the default document while the folder holds no file yet. Tests that compare
  // with the disk therefore call store() first.
  PreferencesState state{{}, default_preferences_document()};
};

// Sets the flag and the time together and leaves the rest at its defaults. Tests pass times that
// differ from the clock they hand to the edit, so the stored value shows whether the edit kept,
// replaced or ignored the time.
GamePreferences wishlisted(std::uint64_t at) {
  GamePreferences p;
  p.wishlist = true;
  p.wishlist_added_at = at;
  return p;
}

// ------------------------------------------------------------- collections

TEST_F(PreferenceEdits, CreateManualCollectionChecksInOrder) {
  auto doc = default_preferences_document();
  doc.collections.push_back({"collection-1", "Favourites", "mint", std::nullopt});
  store(doc);
  // The first and third rows also carry an unknown colour, so their texts show that the name is
  // checked before the colour. 49 letters is one over the limit, the clash is found after trimming
  // and ignoring ASCII case, and "Mint" fails because colour names are case-sensitive.
  const struct {
    std::string name, colour, text;
  } cases[] = {
      {"bad\rname", "zzz", "Use text up to 48 characters, without control characters."},
      {std::string(49, 'a'), "mint", "Use text up to 48 characters, without control characters."},
      {"   ", "zzz", "Give the collection a name."},
      {"  FAVOURITES ", "mint", "A collection already uses that name."},
      {"Other", "Mint", "Choose a collection colour."},
  };
  for (const auto& c : cases)
    expect_refused([&] { return create_manual_collection(state, c.name, c.colour, NOW); }, c.text);

  // The name is stored trimmed, the id is built from the clock, and the missing rules are what
  // make the collection a manual one.
  auto made = create_manual_collection(state, "  Weekend  ", "rose", NOW);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made,
            (Collection{"collection-" + std::to_string(NOW), "Weekend", "rose", std::nullopt}));
  EXPECT_EQ(on_disk(), state.document);
  // Within the same millisecond the next id counts up by one.
  auto second = create_manual_collection(state, "Later", "blue", NOW);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, "collection-" + std::to_string(NOW + 1));
}

TEST_F(PreferenceEdits, UnicodeCaseClashIsLeftToTheDocumentCheck) {
  auto doc = default_preferences_document();
  // The two names differ under ASCII folding in their first letter alone: "rger" and "RGER" fold
  // to the same text, but Ä and ä lie outside ASCII and stay different.
  doc.collections.push_back({"collection-1", "Ärger", "mint", std::nullopt});
  store(doc);
  // Creating compares ASCII letters only, so this passes that step; the
  // whole-document check lower-cases by Unicode rules and refuses it.
  expect_refused([&] { return create_manual_collection(state, "äRGER", "mint", NOW); },
                 "Invalid collection in local data.");
}

// Both functions stop at 40 but say so differently. Creating has its own count check with its own
// text, while updating adds the entry and leaves the refusal to the size check of the whole
// document, whose text also covers the version.
TEST_F(PreferenceEdits, TheFortiethCollectionIsTheLastByBothPaths) {
  auto doc = default_preferences_document();
  // 39 stored entries leave room for exactly one more, so the next call succeeds and both calls
  // after it would make a 41st.
  for (int i = 0; i < 39; ++i)
    doc.collections.push_back({"c-" + std::to_string(i), "Shelf " + std::to_string(i), "mint", {}});
  store(doc);
  ASSERT_EQ(outcome(create_manual_collection(state, "Fortieth", "mint", NOW)), "ok");
  EXPECT_EQ(state.document->collections.size(), 40u);
  expect_refused([&] { return create_manual_collection(state, "Extra", "mint", NOW); },
                 "The collection limit is 40.");
  expect_refused(
      [&] { return update_collection(state, std::nullopt, "Extra", "mint", std::nullopt, NOW); },
      "Unsupported preferences version or size.");
}

TEST_F(PreferenceEdits, UpdateCollectionCreatesChangesAndLeavesChecksToTheDocument) {
  store(default_preferences_document());
  // One condition is enough for a smart collection. Rules with no condition set are refused
  // further down, so an empty rules object is not the same as having no rules.
  const CollectionRules rules{.favorite = true};
  auto smart = update_collection(state, std::nullopt, " Loved ", "violet", rules, NOW);
  ASSERT_TRUE(smart) << smart.error();
  EXPECT_EQ(*smart, (Collection{"collection-" + std::to_string(NOW), "Loved", "violet", rules}));

  // A blank name, an unknown colour, empty rules and a name clash all end in the same text,
  // because this function leaves them to the whole-document check. create_manual_collection has a
  // separate text for the blank name, the colour and the clash.
  expect_refused([&] { return update_collection(state, std::nullopt, "   ", "mint", {}, NOW); },
                 "Invalid collection in local data.");
  expect_refused([&] { return update_collection(state, std::nullopt, "x", "teal", {}, NOW); },
                 "Invalid collection in local data.");
  expect_refused(
      [&] { return update_collection(state, std::nullopt, "x", "mint", CollectionRules{}, NOW); },
      "Invalid collection in local data.");
  expect_refused([&] { return update_collection(state, std::nullopt, "LOVED", "mint", {}, NOW); },
                 "Invalid collection in local data.");
  // Cleaning the name and looking up the id happen in the function itself, so these two have texts
  // of their own. An id that doesn't exist is refused and never used to create a collection.
  expect_refused([&] { return update_collection(state, std::nullopt, "a\x01", "mint", {}, NOW); },
                 "Use text up to 48 characters, without control characters.");
  expect_refused([&] { return update_collection(state, "collection-9", "x", "mint", {}, NOW); },
                 "Collection not found.");

  // An existing id without rules turns the smart collection manual.
  auto manual = update_collection(state, smart->id, "Loved games", "amber", std::nullopt, NOW);
  ASSERT_TRUE(manual) << manual.error();
  // The id survives while name, colour and rules are all replaced. Rules left out of the call are
  // removed, not kept, so a caller that only wants to rename a smart collection must pass its
  // rules again.
  EXPECT_EQ(*manual, (Collection{smart->id, "Loved games", "amber", std::nullopt}));
  EXPECT_EQ(state.document->collections, std::vector<Collection>{*manual});
  EXPECT_EQ(on_disk(), state.document);
}

TEST_F(PreferenceEdits, RemoveCollectionClearsShelvesAndGames) {
  auto doc = default_preferences_document();
  doc.collections = {{"c-a", "A", "mint", {}}, {"c-b", "B", "blue", {}}};
  // The removed id is placed everywhere a collection can be referred to: the home shelves and two
  // games. One game holds a second collection and one holds nothing else, to cover both a
  // shortened list and an emptied one.
  doc.settings.home_shelves = {"recent", "c-a", "c-b"};
  doc.games["zelda64"].collections = {"c-a", "c-b"};
  doc.games["openmw"].collections = {"c-a"};
  store(doc);
  ASSERT_EQ(outcome(remove_collection(state, "c-a", NOW)), "ok");
  EXPECT_EQ(state.document->collections, (std::vector<Collection>{{"c-b", "B", "blue", {}}}));
  EXPECT_EQ(state.document->settings.home_shelves, (std::vector<std::string>{"recent", "c-b"}));
  EXPECT_EQ(state.document->games.at("zelda64").collections, std::vector<std::string>{"c-b"});
  // The game's record stays even though its last collection is gone; at() would throw if the
  // record had been dropped.
  EXPECT_TRUE(state.document->games.at("openmw").collections.empty());
  EXPECT_EQ(on_disk(), state.document);

  // An unknown id is no failure and still writes the document.
  fs::remove(state.path);
  // The file was deleted just before, so the read below can succeed only if this call wrote it
  // again.
  ASSERT_EQ(outcome(remove_collection(state, "c-zzz", NOW)), "ok");
  EXPECT_EQ(on_disk(), state.document);
}

// ---------------------------------------------------------- game preferences

TEST_F(PreferenceEdits, UpdateGamePreferencesRefusalsInOrder) {
  auto doc = default_preferences_document();
  doc.collections = {{"c-a", "A", "mint", {}}};
  store(doc);
  // Builds a default record and applies one change to it, so each row names only the fields that
  // matter to its refusal.
  const auto with = [](auto change) {
    GamePreferences p;
    change(p);
    return p;
  };
  // The first five rows each break two rules, and the text shows which is checked first: id, notes
  // and tags come before the backlog state, the backlog state before the collections, and the
  // collections before the cover. The last three break one rule each. Case counts for ids, backlog
  // states and the cover's extension, and one unknown collection refuses the whole list.
  const struct {
    std::string id;
    GamePreferences value;
    std::string text;
  } cases[] = {
      {"Zelda64", with([](auto& p) { p.backlog = "nope"; }), "Unknown game identifier."},
      {"zelda64", with([](auto& p) {
         p.notes = std::string(4001, 'n');
         p.backlog = "nope";
       }),
       "Use text up to 4000 characters, without control characters."},
      {"zelda64", with([](auto& p) {
         p.tags = {" "};
         p.backlog = "nope";
       }),
       "Tags must have a name."},
      {"zelda64", with([](auto& p) {
         p.backlog = "Playing";
         p.collections = {"c-x"};
       }),
       "Choose a known backlog state."},
      {"zelda64", with([](auto& p) {
         p.collections = {"c-a", "c-x"};
         p.cover = "x.png";
       }),
       "Choose an existing collection."},
      {"zelda64", with([](auto& p) { p.cover = std::string(64, 'a') + ".PNG"; }),
       "Invalid local cover identifier."},
      {"zelda64", with([](auto& p) { p.seen_release = std::string(241, 's'); }),
       "Invalid game preference."},
      {"zelda64", with([](auto& p) { p.achievements["goal-9"] = 1; }),
       "Invalid achievement record."},
  };
  for (const auto& c : cases)
    expect_refused([&] { return update_game_preferences(state, c.id, c.value, NOW); }, c.text);
}

TEST_F(PreferenceEdits, UpdateGamePreferencesStoresTheCleanedRecord) {
  auto doc = default_preferences_document();
  // The collections are stored in the order b, a on purpose: the game's list comes out as a, b,
  // which shows that it is sorted by id and doesn't follow the document.
  doc.collections = {{"c-b", "B", "mint", {}}, {"c-a", "A", "mint", {}}};
  store(doc);
  GamePreferences value;
  value.notes = "  keep this  ";
  // After trimming, the first two tags differ only in case, so the second is dropped and the first
  // spelling is kept.
  value.tags = {" Co-op ", "co-op", "Speedrun"};
  value.collections = {"c-b", "c-a", "c-b"};
  value.cover = std::string(64, 'F') + ".png";
  value.wishlist_added_at = 5;  // never used
  ASSERT_EQ(outcome(update_game_preferences(state, "zelda64", value, NOW)), "ok");
  const auto& stored = state.document.edit().games.at("zelda64");
  EXPECT_EQ(stored.notes, "keep this");
  EXPECT_EQ(stored.tags, (std::vector<std::string>{"Co-op", "Speedrun"}));
  EXPECT_EQ(stored.collections, (std::vector<std::string>{"c-a", "c-b"}));
  // The caller's time of 5 is replaced by 0 because the wishlist flag is off. The edit decides
  // this field, so callers can't set it through the record.
  EXPECT_EQ(stored.wishlist_added_at, 0u);
  EXPECT_EQ(on_disk(), state.document);
}

TEST_F(PreferenceEdits, WishlistBookkeepingOfGamePreferences) {
  auto doc = default_preferences_document();
  // NOW - 50 differs from every time passed to the edits below, so finding it again later proves
  // that it was kept and not written anew.
  doc.games["openmw"] = wishlisted(NOW - 50);
  doc.wishlist_order = {"openmw"};
  store(doc);
  // Newly wishlisted: now, appended.
  ASSERT_EQ(outcome(update_game_preferences(state, "zelda64", wishlisted(1), NOW)), "ok");
  // The record passed in carried the time 1; the clock wins over it.
  EXPECT_EQ(state.document->games.at("zelda64").wishlist_added_at, NOW);
  EXPECT_EQ(state.document->wishlist_order, (std::vector<std::string>{"openmw", "zelda64"}));
  // Already wishlisted: its time and place stay.
  ASSERT_EQ(outcome(update_game_preferences(state, "openmw", wishlisted(7), NOW + 10)), "ok");
  // Neither the 7 in the record nor the later clock NOW + 10 gets through, so saving other changes
  // to a wishlisted game doesn't make it look newly added.
  EXPECT_EQ(state.document->games.at("openmw").wishlist_added_at, NOW - 50);
  EXPECT_EQ(state.document->wishlist_order, (std::vector<std::string>{"openmw", "zelda64"}));
  // Off: time 0, out of the order.
  ASSERT_EQ(outcome(update_game_preferences(state, "openmw", GamePreferences{}, NOW)), "ok");
  EXPECT_EQ(state.document->games.at("openmw").wishlist_added_at, 0u);
  EXPECT_EQ(state.document->wishlist_order, std::vector<std::string>{"zelda64"});
}

// ---------------------------------------------------------------- wishlist

TEST_F(PreferenceEdits, WishlistRankWithinTheEffectiveOrder) {
  auto doc = default_preferences_document();
  doc.games["a-game"] = wishlisted(1);
  doc.games["b-game"] = wishlisted(2);
  doc.games["c-game"] = wishlisted(3);
  doc.games["d-game"].favorite = true;
  doc.wishlist_order = {"c-game", "d-game"};  // d-game is not wishlisted: dropped
  store(doc);
  const std::string refusal = "Choose a wishlisted game and a rank within your wishlist.";
  // Ranks count from 1. Three games are wishlisted once d-game is left out, so 0 and 4 lie just
  // outside the valid range of 1 to 3.
  for (std::uint64_t rank : {0ull, 4ull})
    expect_refused([&] { return set_wishlist_rank(state, "a-game", rank, NOW); }, refusal);
  expect_refused([&] { return set_wishlist_rank(state, "d-game", 1, NOW); }, refusal);
  // Effective order c, a, b; a to the last place.
  ASSERT_EQ(outcome(set_wishlist_rank(state, "a-game", 3, NOW)), "ok");
  // The game is taken out before it is put back at its rank: c, a, b becomes c, b, and rank 3 then
  // places a at the end. The stored list now names b-game as well, which it didn't before.
  EXPECT_EQ(state.document->wishlist_order,
            (std::vector<std::string>{"c-game", "b-game", "a-game"}));
  ASSERT_EQ(outcome(set_wishlist_rank(state, "a-game", 1, NOW)), "ok");
  EXPECT_EQ(state.document->wishlist_order,
            (std::vector<std::string>{"a-game", "c-game", "b-game"}));
  EXPECT_EQ(on_disk(), state.document);
}

TEST_F(PreferenceEdits, RestoreWishlistEntry) {
  auto doc = default_preferences_document();
  doc.games["a-game"] = wishlisted(1);
  doc.games["b-game"] = wishlisted(2);
  doc.games["c-game"].favorite = true;  // removed from the wishlist earlier
  doc.wishlist_order = {"b-game", "a-game"};
  store(doc);
  // One text serves three different reasons: a time of addition too far ahead, a game that is
  // already wishlisted, and a game without a record.
  const std::string gone = "This wishlist removal can no longer be restored.";
  // One millisecond more than a day ahead is refused. The loop at the end restores with exactly
  // NOW + DAY, which is still accepted.
  expect_refused([&] { return restore_wishlist_entry(state, "c-game", 1, NOW + DAY + 1, NOW); },
                 gone);
  expect_refused([&] { return restore_wishlist_entry(state, "a-game", 1, 5, NOW); }, gone);
  expect_refused([&] { return restore_wishlist_entry(state, "no-record", 1, 5, NOW); }, gone);
  // Two games are wishlisted and the restored one makes three, so rank 3 is valid here although
  // the list holds only two entries, and 4 is the first rank too many.
  for (std::uint64_t rank : {0ull, 4ull})
    expect_refused([&] { return restore_wishlist_entry(state, "c-game", rank, 5, NOW); },
                   "Choose a rank within the restored wishlist.");
  const std::vector<std::vector<std::string>> expected = {{"c-game", "b-game", "a-game"},
                                                          {"b-game", "c-game", "a-game"},
                                                          {"b-game", "a-game", "c-game"}};
  const auto before = state.document;
  for (std::uint64_t rank = 1; rank <= 3; ++rank) {
    // Every round starts again from the state before the restore. Without this the second round
    // would be refused, since c-game would already be wishlisted.
    state.document = before;
    ASSERT_EQ(outcome(restore_wishlist_entry(state, "c-game", rank, NOW + DAY, NOW)), "ok");
    EXPECT_EQ(state.document->wishlist_order, expected[rank - 1]) << rank;
    EXPECT_TRUE(state.document->games.at("c-game").wishlist);
    // The time of addition passed in is put back as it was given, not replaced by the clock.
    EXPECT_EQ(state.document->games.at("c-game").wishlist_added_at, NOW + DAY);
  }
}

// -------------------------------------------------------------- bulk edits

TEST_F(PreferenceEdits, BulkRefusalsAndTheirPrecedence) {
  auto doc = default_preferences_document();
  doc.collections = {{"c-smart", "S", "mint", CollectionRules{.installed = true}},
                     {"c-man", "M", "mint", {}}};
  // Twelve tags fill the game to its limit, so one more new tag is refused while a repeat is not.
  doc.games["zelda64"].tags = {"t1", "t2", "t3", "t4",  "t5",  "t6",
                               "t7", "t8", "t9", "t10", "t11", "t12"};
  store(doc);
  // The ids are distinct and well formed, so only their number can be at fault.
  const std::vector<std::string> ids501 = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 501; ++i) v.push_back("g-" + std::to_string(i));
    return v;
  }();
  // Rows with two faults show the order: the number of games first, then the target collection,
  // then the ids, then the action. In the tag row openmw has room and zelda64 has none; the
  // refusal covers both, so a batch is applied to every game or to none.
  const struct {
    std::vector<std::string> ids;
    std::string action, value, text;
  } cases[] = {
      {{}, "favorite", "true", "Select between 1 and 500 games."},
      {ids501, "nope", "x", "Select between 1 and 500 games."},
      {{"Bad"},
       "collection",
       "c-smart",
       "Choose a manual collection. Smart collections fill themselves."},
      {{"openmw"},
       "collection",
       "c-none",
       "Choose a manual collection. Smart collections fill themselves."},
      {{"Bad"}, "nope", "x", "Invalid or repeated game identifier."},
      {{"openmw", "zelda64", "openmw"}, "favorite", "true", "Invalid or repeated game identifier."},
      {{"openmw"}, "nope", "x", "Unknown bulk library action."},
      {{"openmw"}, "favorite", "yes", "Choose a favourite state."},
      {{"openmw"}, "wishlist", "TRUE", "Choose a wishlist state."},
      {{"openmw", "zelda64"}, "tag", "t13", "Use at most 12 tags per game."},
      {{"openmw"}, "tag", "  ", "Tags must have a name."},
      {{"openmw"}, "backlog", "someday", "Invalid game preference."},
  };
  for (const auto& c : cases)
    expect_refused([&] { return apply_bulk_library_edit(state, c.ids, c.action, c.value, NOW); },
                   c.text);
  // A repeat of an existing tag (ASCII case ignored) makes no 13th tag.
  auto ok = apply_bulk_library_edit(state, {"zelda64"}, "tag", "T12", NOW);
  ASSERT_TRUE(ok) << ok.error();
  // "T12" matches the stored "t12", so the edit succeeds and the count stays at 12.
  EXPECT_EQ(state.document->games.at("zelda64").tags.size(), 12u);
}

TEST_F(PreferenceEdits, BulkEffects) {
  auto doc = default_preferences_document();
  doc.collections = {{"c-man", "M", "mint", {}}};
  doc.games["openmw"] = wishlisted(NOW - 9);
  doc.wishlist_order = {"openmw"};
  store(doc);
  auto count = apply_bulk_library_edit(state, {"zelda64", "shipwright"}, "favorite", "false", NOW);
  ASSERT_TRUE(count);
  // The count is the number of games selected, not of games changed: both were already not
  // favourites.
  EXPECT_EQ(*count, 2u);
  // Default records were made although nothing changed in them.
  EXPECT_EQ(state.document->games.at("zelda64"), GamePreferences{});
  EXPECT_EQ(state.document->games.at("shipwright"), GamePreferences{});

  ASSERT_TRUE(apply_bulk_library_edit(state, {"zelda64", "openmw"}, "wishlist", "true", NOW + 1));
  EXPECT_EQ(state.document->games.at("zelda64").wishlist_added_at, NOW + 1);
  // The clock was NOW + 1 for this call. The game that was already wishlisted keeps its older time
  // and its place, and only the new one is stamped and appended.
  EXPECT_EQ(state.document->games.at("openmw").wishlist_added_at, NOW - 9);
  EXPECT_EQ(state.document->wishlist_order, (std::vector<std::string>{"openmw", "zelda64"}));
  // Off keeps the time of addition.
  ASSERT_TRUE(apply_bulk_library_edit(state, {"openmw"}, "wishlist", "false", NOW));
  EXPECT_FALSE(state.document->games.at("openmw").wishlist);
  // This differs from update_game_preferences, which sets the time to 0 when the flag goes off.
  EXPECT_EQ(state.document->games.at("openmw").wishlist_added_at, NOW - 9);
  EXPECT_EQ(state.document->wishlist_order, std::vector<std::string>{"zelda64"});

  ASSERT_TRUE(apply_bulk_library_edit(state, {"openmw", "zelda64"}, "collection", "c-man", NOW));
  ASSERT_TRUE(apply_bulk_library_edit(state, {"openmw"}, "collection", "c-man", NOW));
  // The second call found the collection already in the list and added nothing, so repeating a
  // bulk edit is harmless.
  EXPECT_EQ(state.document->games.at("openmw").collections, std::vector<std::string>{"c-man"});
  ASSERT_TRUE(apply_bulk_library_edit(state, {"openmw"}, "tag", " Co-op ", NOW));
  EXPECT_EQ(state.document->games.at("openmw").tags, std::vector<std::string>{"Co-op"});
  ASSERT_TRUE(apply_bulk_library_edit(state, {"openmw"}, "backlog", "on-hold", NOW));
  EXPECT_EQ(state.document->games.at("openmw").backlog, "on-hold");
  EXPECT_EQ(on_disk(), state.document);
}

// ----------------------------------------------------------- failed writes

TEST_F(PreferenceEdits, AFailedWriteLeavesMemoryAndDiskAsTheyWere) {
  auto doc = default_preferences_document();
  // The data is chosen so that every edit below is valid and gets as far as the save. Otherwise an
  // earlier refusal would answer and the failed write would go untested.
  doc.collections = {{"c-man", "M", "mint", {}}};
  doc.games["a-game"] = wishlisted(1);
  doc.games["b-game"].favorite = true;
  doc.wishlist_order = {"a-game"};
  store(doc);
  // This has to follow store(), which needs a working save to put the known text on disk.
  block_writes();
  const std::string text = test_support::blocked_save_text(scratch / "preferences-v1.json");
  expect_refused([&] { return create_manual_collection(state, "New", "mint", NOW); }, text);
  expect_refused([&] { return update_collection(state, "c-man", "N", "rose", {}, NOW); }, text);
  expect_refused([&] { return remove_collection(state, "c-man", NOW); }, text);
  expect_refused([&] { return update_game_preferences(state, "b-game", wishlisted(0), NOW); },
                 text);
  // a-game is already at rank 1, so the order wouldn't change, yet the call still reports the
  // failed save: it writes even when nothing moves.
  expect_refused([&] { return set_wishlist_rank(state, "a-game", 1, NOW); }, text);
  expect_refused([&] { return restore_wishlist_entry(state, "b-game", 1, 3, NOW); }, text);
  expect_refused(
      [&] { return apply_bulk_library_edit(state, {"b-game"}, "favorite", "false", NOW); }, text);
}

}  // namespace
