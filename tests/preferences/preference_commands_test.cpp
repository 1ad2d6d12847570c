// The preference commands driven through the dispatcher with JSON arguments,
// as the page calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/catalogue.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "support/blocked_save.hpp"
#include "support/command_calls.hpp"
#include "support/core_records.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields a marker, so "no file yet" can be compared like any content.
// Binary mode keeps the bytes as they are on disk.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PreferenceCommands : public ::testing::Test {
 protected:
  // The application gets no host, opener, dialogs or context. The store the test holds is also the
  // one registered for the commands, so a test can prepare and inspect the state they work on.
  PreferenceCommands()
      : application({.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr}),
        store(runtime::make_shared_store(test_support::make_test_core(scratch / "data"))) {
    application.states().put(commands::STORE_STATE, store);
    fs::create_directories(scratch / "data");
  }

  // The reply JSON, or "!" followed by the failure text.
  std::string call(const std::string& command, std::string_view arguments) {
    return test_support::call_command(application, command, arguments);
  }

  preferences::PreferencesDocument document() {
    // Returns a copy and gives up the lock on return, so a test can keep the result while later
    // calls take the lock and change the document.
    auto core = store->lock();
    return (*core)->preferences.document;
  }
  void set_document(preferences::PreferencesDocument doc) {
    auto core = store->lock();
    (*core)->preferences.document = std::move(doc);
  }
  void add_library_entry(const std::string& id) {
    test_support::put_library_entry(**store->lock(), id);
  }
  std::string file() { return read_text(scratch / "data" / "preferences-v1.json"); }

  // Runs the call, expects the refusal, and checks memory and disk unchanged.
  void expect_refused(const std::string& command, std::string_view arguments,
                      const std::string& text) {
    // Memory and disk are captured before the call, so a command that edits the document first and
    // then fails is caught, as is one that writes despite refusing. Before the first save, the
    // disk side compares "<missing>" with itself.
    const auto memory = document();
    const auto disk = file();
    EXPECT_EQ(call(command, arguments), "!" + text) << command << " " << arguments;
    EXPECT_EQ(document(), memory) << command << " " << arguments;
    EXPECT_EQ(file(), disk) << command << " " << arguments;
  }

  // Must be declared before the store, whose construction uses its path. Members are destroyed in
  // reverse order, so the folder also outlives the application and the store.
  test_support::ScratchFolder scratch;
  commands::Application application;
  commands::SharedCore store;
};

TEST_F(PreferenceCommands, SaveSettingsReplacesTheWholeRecord) {
  const std::string bad = "Unsupported display preference.";
  // Values of the right type are refused by the settings check with its general text. The -1
  // further down does not get that far: it fails while the argument is read as u16, so its message
  // names the argument and the command.
  expect_refused("save_settings", R"({"value":{"downloadStart":1440}})", bad);
  expect_refused("save_settings", R"({"value":{"downloadLimitKib":1048577}})", bad);
  expect_refused("save_settings",
                 R"({"value":{"downloadSchedule":true,"downloadStart":60,"downloadEnd":60}})", bad);
  expect_refused("save_settings", R"({"value":{"view":"tiles"}})", bad);
  expect_refused("save_settings", R"({"value":{"homeShelves":["recent","recent"]}})",
                 "Choose existing home shelves without repeating them.");
  expect_refused("save_settings", R"({"value":{"downloadEnd":-1}})",
                 "invalid argument `value` of command `save_settings`: invalid value: integer "
                 "`-1`, expected u16");

  // The limit itself, 1,048,576, is accepted, where one more was refused above. A command without
  // a result replies "null".
  ASSERT_EQ(call("save_settings", R"({"value":{"view":"list","downloadLimitKib":1048576}})"),
            "null");
  EXPECT_EQ(document().settings.view, "list");
  EXPECT_EQ(document().settings.download_limit_kib, 1'048'576u);
  // Left-out fields take the defaults, not the previous values.
  ASSERT_EQ(call("save_settings", R"({"value":{"sort":"added"}})"), "null");
  // Only sort differs from the defaults, so the comparison also shows that the view and limit
  // saved just before are gone.
  auto expected = preferences::default_settings();
  expected.sort = "added";
  EXPECT_EQ(document().settings, expected);
  auto on_disk = json::read_text<preferences::PreferencesDocument>(file());
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(*on_disk, document());
}

TEST_F(PreferenceCommands, WishlistCommands) {
  // The game is looked up before the rank is judged: rank 0 is out of range, yet the answer is
  // "Unknown game."
  expect_refused("rank_wishlist", R"({"gameId":"no-such-game","rank":0})", "Unknown game.");
  expect_refused("restore_wishlist", R"({"gameId":"no-such-game","rank":0,"addedAt":0})",
                 "Unknown game.");
  expect_refused("rank_wishlist", R"({"gameId":"zelda64","rank":1})",
                 "Choose a wishlisted game and a rank within your wishlist.");
  ASSERT_EQ(call("bulk_library_edit",
                 R"({"ids":["zelda64","openmw"],"action":"wishlist","value":"true"})"),
            "2");
  // Ranks count from 1, so rank 1 moves openmw ahead of zelda64.
  ASSERT_EQ(call("rank_wishlist", R"({"gameId":"openmw","rank":1})"), "null");
  EXPECT_EQ(document().wishlist_order, (std::vector<std::string>{"openmw", "zelda64"}));

  ASSERT_EQ(call("bulk_library_edit", R"({"ids":["openmw"],"action":"wishlist","value":"false"})"),
            "1");
  const auto added = document().games.at("openmw").wishlist_added_at;
  // One game is left on the list and the restored one makes two, so ranks 1 and 2 are valid and 3
  // is not; rank 2 then puts openmw at the end.
  expect_refused("restore_wishlist", R"({"gameId":"openmw","rank":3,"addedAt":1})",
                 "Choose a rank within the restored wishlist.");
  ASSERT_EQ(call("restore_wishlist",
                 R"({"gameId":"openmw","rank":2,"addedAt":)" + std::to_string(added) + "}"),
            "null");
  EXPECT_EQ(document().wishlist_order, (std::vector<std::string>{"zelda64", "openmw"}));
  EXPECT_EQ(document().games.at("openmw").wishlist_added_at, added);
}

TEST_F(PreferenceCommands, DiscoveryCommands) {
  // Only Nintendo 64 projects, and all but one of them in the library.
  ASSERT_EQ(
      call(
          "save_discovery_preferences",
          R"({"includeDevelopment":true,"managedOnly":false,"platform":"Nintendo 64","excludedGenres":[]})"),
      "null");
  std::vector<std::string> n64;
  const auto projects = catalogue::load_bundled_catalogue();
  ASSERT_TRUE(projects);
  for (const auto& g : *projects)
    if (g.original == "Nintendo 64") n64.push_back(g.id);
  ASSERT_GT(n64.size(), 1u);
  // Index 0 is left out of the library, so one candidate remains and the queue is known without
  // computing a hash.
  for (std::size_t i = 1; i < n64.size(); ++i) add_library_entry(n64[i]);

  expect_refused("discovery_action", R"({"action":"back"})",
                 "You are at the beginning of this queue.");
  expect_refused("discovery_action", R"({"action":"skip"})", "Unknown discovery action.");
  ASSERT_EQ(call("discovery_action", R"({"action":"start"})"), "null");
  EXPECT_EQ(document().discovery.queue, std::vector<std::string>{n64[0]});
  EXPECT_EQ(document().discovery.batch, 1u);
  expect_refused("discovery_action", R"({"action":"start"})",
                 "Finish your current queue before starting another.");

  // The filters change; the queue and cursor stay.
  ASSERT_EQ(
      call(
          "save_discovery_preferences",
          R"({"includeDevelopment":false,"managedOnly":true,"platform":"","excludedGenres":["Shooter"]})"),
      "null");
  // Saving filters does not refilter a queue in progress, so the project stays even where the new
  // filters would leave it out.
  EXPECT_EQ(document().discovery.queue, std::vector<std::string>{n64[0]});
  EXPECT_EQ(document().discovery.cursor, 0u);
  EXPECT_FALSE(document().discovery.include_development);

  const std::string filters = R"("includeDevelopment":true,"managedOnly":false,)";
  expect_refused("save_discovery_preferences",
                 "{" + filters + R"("platform":"Amiga","excludedGenres":[]})",
                 "Invalid discovery preferences.");
  expect_refused("save_discovery_preferences",
                 "{" + filters + R"("platform":"","excludedGenres":["Shooter","Shooter"]})",
                 "Discovery genres must be unique.");
  // Here a missing key is a refusal, unlike in save_settings, where a left-out field takes its
  // default.
  expect_refused(
      "save_discovery_preferences", "{" + filters + R"("excludedGenres":[]})",
      "invalid argument `platform` of command `save_discovery_preferences`: missing key");

  ASSERT_EQ(call("discovery_action", R"({"action":"next"})"), "null");
  EXPECT_EQ(document().discovery.visited, std::vector<std::string>{n64[0]});
  expect_refused("discovery_action", R"({"action":"next"})", "This discovery queue is complete.");
  ASSERT_EQ(call("discovery_action", R"({"action":"clear-history"})"), "null");
  EXPECT_TRUE(document().discovery.visited.empty());
  EXPECT_EQ(document().discovery.batch, 1u);
}

TEST_F(PreferenceCommands, CollectionCommands) {
  const auto made = call("create_collection", R"({"name":"  Weekend ","color":"rose"})");
  ASSERT_FALSE(made.starts_with("!")) << made;
  const auto reply = *json::parse(made);
  // The id is generated, so the test takes it from the reply and builds the expected texts around
  // it.
  const std::string id = reply["id"].get<std::string>();
  EXPECT_TRUE(id.starts_with("collection-"));
  EXPECT_EQ(made, R"({"id":")" + id + R"(","name":"Weekend","color":"rose","rules":null})");

  // The stored name was trimmed to "Weekend" and the comparison ignores case, so "weekend" is
  // already taken.
  expect_refused("create_collection", R"({"name":"weekend","color":"mint"})",
                 "A collection already uses that name.");
  expect_refused("create_collection", R"({"name":"Other","color":"teal"})",
                 "Choose a collection colour.");
  expect_refused("save_collection", R"({"id":"collection-1","name":"X","color":"mint"})",
                 "Collection not found.");
  // An empty rules object is not the same as null: null means a collection filled by hand, while
  // {} is refused.
  expect_refused("save_collection", R"({"name":"X","color":"mint","rules":{}})",
                 "Invalid collection in local data.");

  // A null id asks for a new collection, while an existing id edits that one in place. The reply
  // fills in the rules that were left out.
  const auto smart = call("save_collection",
                          R"({"id":null,"name":"Loved","color":"blue","rules":{"favorite":true}})");
  ASSERT_FALSE(smart.starts_with("!")) << smart;
  const auto smart_id = (*json::parse(smart))["id"].get<std::string>();
  EXPECT_EQ(
      smart,
      R"({"id":")" + smart_id +
          R"(","name":"Loved","color":"blue","rules":{"installed":false,"favorite":true,"unplayed":false,"platform":"","kind":"","backlog":"","tag":""}})");
  // A smart collection takes no games by hand.
  expect_refused("bulk_library_edit",
                 R"({"ids":["zelda64"],"action":"collection","value":")" + smart_id + R"("})",
                 "Choose a manual collection. Smart collections fill themselves.");
  // Saving under the same id with null rules turns the smart collection into a manual one.
  ASSERT_EQ(call("save_collection",
                 R"({"id":")" + smart_id + R"(","name":"Loved","color":"blue","rules":null})"),
            R"({"id":")" + smart_id + R"(","name":"Loved","color":"blue","rules":null})");

  ASSERT_EQ(call("bulk_library_edit",
                 R"({"ids":["zelda64"],"action":"collection","value":")" + id + R"("})"),
            "1");
  ASSERT_EQ(call("delete_collection", R"({"id":")" + id + R"("})"), "null");
  // Deleting a collection also takes its id out of the games that held it; a leftover id would
  // fail validation as an unknown collection.
  EXPECT_TRUE(document().games.at("zelda64").collections.empty());
  EXPECT_EQ(document().collections.size(), 1u);
  // With the file gone, its return shows that deleting an unknown id still succeeds and saves the
  // document.
  fs::remove(scratch / "data" / "preferences-v1.json");
  ASSERT_EQ(call("delete_collection", R"({"id":"no-such-collection"})"), "null");
  EXPECT_NE(file(), "<missing>");
}

TEST_F(PreferenceCommands, SetGamePreferencesKeepsTheStoredClaims) {
  expect_refused("set_game_preferences", R"({"gameId":"no-such-game","value":{}})",
                 "Unknown game.");
  // The bundled registry lists no legacy achievement, so a claim the page
  // sends would fail the document check if it were stored.
  ASSERT_EQ(
      call(
          "set_game_preferences",
          R"({"gameId":"zelda64","value":{"achievements":{"goal-1":5},"favorite":true,"notes":" hi "}})"),
      "null");
  const auto stored = document().games.at("zelda64");
  // The claim is dropped without a refusal while the rest of the value is stored, with the notes
  // trimmed.
  EXPECT_TRUE(stored.achievements.empty());
  EXPECT_TRUE(stored.favorite);
  EXPECT_EQ(stored.notes, "hi");
  expect_refused("set_game_preferences", R"({"gameId":"zelda64","value":{"backlog":"later"}})",
                 "Choose a known backlog state.");
  // The list has 14 entries, and 13 after "A" merges with "a", so it is too long by either count.
  expect_refused(
      "set_game_preferences",
      R"({"gameId":"zelda64","value":{"tags":["a","A","b","c","d","e","f","g","h","i","j","k","l","m"]}})",
      "Use at most 12 tags per game.");
}

TEST_F(PreferenceCommands, BulkEditChecksEveryIdFirst) {
  expect_refused("bulk_library_edit", R"({"ids":[],"action":"favorite","value":"true"})",
                 "Select between 1 and 500 games.");
  expect_refused("bulk_library_edit",
                 R"({"ids":["zelda64","no-such-game"],"action":"favorite","value":"true"})",
                 "Unknown game.");
  std::string ids;
  // The added entries make the custom ids known, so the 501 are refused for their number alone.
  // With "no-such-game" appended the answer changes to "Unknown game.", so ids are looked up
  // before the count is judged. Both come before the action, since "nope" is not what gets
  // reported.
  for (int i = 0; i < 501; ++i) {
    add_library_entry("custom-" + std::to_string(i));
    ids += (i ? ",\"custom-" : "\"custom-") + std::to_string(i) + "\"";
  }
  expect_refused("bulk_library_edit", R"({"ids":[)" + ids + R"(],"action":"nope","value":""})",
                 "Select between 1 and 500 games.");
  expect_refused("bulk_library_edit",
                 R"({"ids":[)" + ids + R"(,"no-such-game"],"action":"nope","value":""})",
                 "Unknown game.");
  expect_refused("bulk_library_edit",
                 R"({"ids":["zelda64","zelda64"],"action":"favorite","value":"true"})",
                 "Invalid or repeated game identifier.");
  // A catalogue project and an entry known only from the library can be edited together; the reply
  // counts the edited games.
  ASSERT_EQ(call("bulk_library_edit",
                 R"({"ids":["zelda64","custom-3"],"action":"backlog","value":"playing"})"),
            "2");
  EXPECT_EQ(document().games.at("custom-3").backlog, "playing");
}

TEST_F(PreferenceCommands, AFailedWriteChangesNothing) {
  // This save must come before the block, so the failing calls start from a document that differs
  // from the defaults.
  ASSERT_EQ(call("create_collection", R"({"name":"Weekend","color":"rose"})").substr(0, 1), "{");
  test_support::block_saves_of(scratch / "data" / "preferences-v1.json");
  const std::string text =
      test_support::blocked_save_text(scratch / "data" / "preferences-v1.json");
  // The arguments from here on are acceptable, so the refusals can come only from the failed
  // write, and memory must not keep the change.
  expect_refused("save_settings", R"({"value":{}})", text);
  expect_refused("create_collection", R"({"name":"Other","color":"rose"})", text);
  expect_refused("discovery_action", R"({"action":"start"})", text);
  expect_refused("set_game_preferences", R"({"gameId":"zelda64","value":{"favorite":true}})", text);
  expect_refused("bulk_library_edit", R"({"ids":["zelda64"],"action":"favorite","value":"true"})",
                 text);
  expect_refused(
      "save_discovery_preferences",
      R"({"includeDevelopment":false,"managedOnly":false,"platform":"","excludedGenres":[]})",
      text);
}

TEST_F(PreferenceCommands, APoisonedLockAnswersLibraryBusy) {
  store->poison();
  // The table goes through call() and not expect_refused, because document() takes the same lock.
  // rank_wishlist names a game that is not wishlisted, yet the answer is "Library busy.", so the
  // lock is tried before such checks.
  const std::pair<const char*, const char*> calls[] = {
      {"save_settings", R"({"value":{}})"},
      {"rank_wishlist", R"({"gameId":"zelda64","rank":1})"},
      {"restore_wishlist", R"({"gameId":"zelda64","rank":1,"addedAt":0})"},
      {"discovery_action", R"({"action":"start"})"},
      {"save_discovery_preferences",
       R"({"includeDevelopment":true,"managedOnly":false,"platform":"","excludedGenres":[]})"},
      {"create_collection", R"({"name":"A","color":"mint"})"},
      {"save_collection", R"({"name":"A","color":"mint"})"},
      {"delete_collection", R"({"id":"a"})"},
      {"set_game_preferences", R"({"gameId":"zelda64","value":{}})"},
      {"bulk_library_edit", R"({"ids":["zelda64"],"action":"favorite","value":"true"})"},
  };
  for (const auto& [command, arguments] : calls)
    EXPECT_EQ(call(command, arguments), "!Library busy.") << command;
  // Nothing was saved before the lock was poisoned, so a file here could come only from one of the
  // refused commands.
  EXPECT_EQ(file(), "<missing>");
}

}  // namespace
