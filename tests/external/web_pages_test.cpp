/*
 * Runs the commands that open web pages and folders with a recording opener in place of the
 * desktop, then compares what the opener received and the error text that came back. Page commands
 * are found by name in the command registry and run with JSON arguments, so a lost registration
 * fails here too. Folder cases call external::open_folder directly, with a store built over a real
 * temporary folder. Refusal cases also check that the opener received nothing, which separates a
 * refusal by the command from a failure of the desktop.
 */
#include "external/web_pages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/command_registry.hpp"
#include "config/application_config.hpp"
#include "core/core.hpp"
#include "json/reader.hpp"
#include "support/core_fixtures.hpp"

namespace {

// Remembers what it was asked to open; can be told to fail.
class RecordingOpener : public platform::Opener {
 public:
  // Read at the time of the call, so one object can succeed first and fail later.
  bool fails = false;
  std::vector<std::string> urls;
  std::vector<std::filesystem::path> folders;

  // The address is recorded before the failure is returned, so a failed open still leaves an
  // entry. An empty list therefore means that the opener was not reached.
  Status open_url(std::string_view url) override {
    urls.emplace_back(url);
    if (fails) return fail("the browser is not there");
    return {};
  }
  Status open_folder(const std::filesystem::path& folder) override {
    folders.push_back(folder);
    if (fails) return fail("the file manager is not there");
    return {};
  }
};

// Expected addresses are built on the configured origin, so they follow it when it changes.
const std::string SITE(config::WEB_SERVICE_ORIGIN);

// The opener is declared before the application because the application's initializer takes its
// address. Members are destroyed in reverse order, so the opener also outlives it.
struct Pages {
  RecordingOpener opener;
  commands::Application application{{nullptr, &opener, nullptr}};

  // Runs a command through the table the dispatcher uses.
  Result<std::string> call(std::string_view name, const std::string& args = "{}") {
    // An unregistered name throws instead of returning a failure. A test that expects a refusal
    // could otherwise mistake the missing command for one.
    const auto* command = commands::find_command(name);
    if (command == nullptr) throw std::runtime_error("not registered: " + std::string(name));
    EXPECT_EQ(command->mode, commands::CommandMode::sync);
    // The parse result is dereferenced unchecked, so args must be valid JSON. The local keeps the
    // value alive while the command runs.
    const std::optional<json::Value> value = *json::parse(args);
    auto reply = command->run(commands::CallContext{name, value, application});
    if (!reply) return std::unexpected(std::move(reply.error()));
    return reply->str();
  }
};

TEST(PortalPages, OpenTheirFixedAddressOrSayWhichFailed) {
  // This table and the next share one index, so row i must name the same command in both. A new
  // page needs a row in each.
  const std::pair<const char*, const char*> paths[] = {
      {"open_privacy", "/desktop-privacy"},  {"open_forum_portal", "/discussions"},
      {"open_people_portal", "/people"},     {"open_friends_portal", "/friends"},
      {"open_creators_portal", "/creators"}, {"open_curators_portal", "/curators"},
      {"open_messages_portal", "/messages"}, {"open_collection_portal", "/collectibles"},
  };
  const std::pair<const char*, const char*> failures[] = {
      {"open_privacy", "Could not open the desktop privacy notice."},
      {"open_forum_portal", "Could not open your discussion account."},
      {"open_people_portal", "Could not open your profile account."},
      {"open_friends_portal", "Could not open your Friends account."},
      {"open_creators_portal", "Could not open your Creator workspace account."},
      {"open_curators_portal", "Could not open your Curator account."},
      {"open_messages_portal", "Could not open your Messages account."},
      {"open_collection_portal", "Could not open your collection account."},
  };
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    SCOPED_TRACE(paths[i].first);
    Pages p;
    auto opened = p.call(paths[i].first);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, "null");
    // Comparing the whole list also proves that one address was opened, not two. It has to come
    // before the failing call below, which adds a second entry.
    EXPECT_EQ(p.opener.urls, std::vector<std::string>{SITE + paths[i].second});

    p.opener.fails = true;
    auto failed = p.call(failures[i].first);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), failures[i].second);
  }
  // The comparisons above would hold for any origin, so the scheme is checked on its own.
  EXPECT_TRUE(SITE.starts_with("https://"));
}

TEST(OpenPeopleProfile, OpensOnlyAValidHandle) {
  // Accepted lengths run from 4 ("abcd") to 32. Digits and hyphens may stand inside, as in "a-1b",
  // and a digit may come last.
  for (const std::string& handle :
       std::vector<std::string>{"a-1b", "abcd", std::string(32, 'a'), "z0-9"}) {
    SCOPED_TRACE(handle);
    Pages p;
    // The handle is pasted into the JSON unescaped, which works because no value in these lists
    // holds a quote or a backslash.
    ASSERT_TRUE(p.call("open_people_profile", R"({"handle":")" + handle + "\"}"));
    EXPECT_EQ(p.opener.urls, std::vector<std::string>{SITE + "/people?profile=" + handle});
  }
  // The values miss the form in different ways: 3 and 33 characters are one outside the range,
  // then come a capital, a leading digit, a trailing hyphen, an underscore, a space and nothing at
  // all. "abcD" shows that the last character is checked too.
  for (const std::string& handle : std::vector<std::string>{
           "abc", std::string(33, 'a'), "Abcd", "1abc", "abc-", "ab_c", "ab cd", "", "abcD"}) {
    SCOPED_TRACE(handle);
    Pages p;
    auto refused = p.call("open_people_profile", R"({"handle":")" + handle + "\"}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Choose a valid community profile.");
    EXPECT_TRUE(p.opener.urls.empty());
  }
  Pages p;
  // The handle is valid here, so the error has to come from the failing opener.
  p.opener.fails = true;
  auto failed = p.call("open_people_profile", R"({"handle":"a-1b"})");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not open this community profile.");
}

TEST(OpenCatalogueProject, OpensAnyIdOfTheRightForm) {
  // The id is checked by form alone, so one that is not in the catalogue still opens. Lengths 1
  // and 120 pass, and unlike a handle the id may begin with a digit.
  for (const std::string& id :
       std::vector<std::string>{"zelda64", "not-in-the-catalogue", std::string(120, 'a'), "1"}) {
    SCOPED_TRACE(id);
    Pages p;
    ASSERT_TRUE(p.call("open_catalogue_project", R"({"gameId":")" + id + "\"}"));
    EXPECT_EQ(p.opener.urls, std::vector<std::string>{SITE + "/game/" + id});
  }
  // The id becomes part of the path, so "a/b" would add a path segment and "a?b" would start a
  // query. Lengths 0 and 121 lie just outside the range.
  for (const std::string& id :
       std::vector<std::string>{"", std::string(121, 'a'), "Zelda64", "zelda_64", "a/b", "a?b"}) {
    SCOPED_TRACE(id);
    Pages p;
    auto refused = p.call("open_catalogue_project", R"({"gameId":")" + id + "\"}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Choose a catalogue project.");
    EXPECT_TRUE(p.opener.urls.empty());
  }
  Pages p;
  p.opener.fails = true;
  auto failed = p.call("open_catalogue_project", R"({"gameId":"zelda64"})");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not open this catalogue project.");
}

TEST(OpenProject, OpensTheCataloguesRepositoryPage) {
  Pages p;
  ASSERT_TRUE(p.call("open_project", R"({"gameId":"zelda64"})"));
  ASSERT_TRUE(p.call("open_project", R"({"gameId":"jak-3-opengoal"})"));
  // Here the address comes from the catalogue entry and not from the site. Both calls share one
  // opener, so their order is checked as well. The extra parentheses keep the macro from splitting
  // the list at its comma.
  EXPECT_EQ(p.opener.urls,
            (std::vector<std::string>{"https://github.com/Zelda64Recomp/Zelda64Recomp",
                                      "https://github.com/open-goal/jak-project"}));
  // A lookup decides here, not the form: a custom game has no catalogue page, and "Zelda64"
  // differs from the known id in case.
  for (const char* id : {"custom-1700000000000", "Zelda64", ""}) {
    Pages q;
    auto refused = q.call("open_project", std::string(R"({"gameId":")") + id + "\"}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Unknown PC catalogue project.");
    EXPECT_TRUE(q.opener.urls.empty());
  }
  p.opener.fails = true;
  auto failed = p.call("open_project", R"({"gameId":"zelda64"})");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not open developer documentation.");
}

struct Folders : test_support::DataFolderFixture {
  RecordingOpener opener;
  commands::Application application{{nullptr, &opener, nullptr}};
  std::unique_ptr<commands::CoreStore> store;

  // Sets up one entry for each way a lookup can end: a folder that exists, an absolute path whose
  // folder was not made, and a bare file name without a folder. The executable itself is not
  // created, since the folder is what gets opened.
  Folders() {
    std::filesystem::create_directories(path() / "games" / "zelda64");
    runtime::Core core;
    core.data_folder = path();
    library::Entry entry;
    entry.game_id = "zelda64";
    entry.executable = path() / "games" / "zelda64" / "Zelda64Recompiled.exe";
    // The map takes a copy, so the same entry can be refilled for the next id. Both fields are
    // overwritten each time.
    core.library.entries.edit()["zelda64"] = entry;
    entry.game_id = "custom-1";
    entry.executable = path() / "gone" / "game.exe";
    core.library.entries.edit()["custom-1"] = entry;
    entry.game_id = "custom-2";
    entry.executable = "game.exe";
    core.library.entries.edit()["custom-2"] = entry;
    // The core is moved into the store, so it must be complete by this point.
    store = std::make_unique<commands::CoreStore>(std::move(core));
  }

  Status open(std::optional<std::string> id) {
    return external::open_folder(application, *store, id);
  }
};

TEST(OpenFolder, OpensTheGamesFolderOrTheDataFolder) {
  Folders f;
  ASSERT_TRUE(f.open(std::nullopt));
  ASSERT_TRUE(f.open("zelda64"));
  // The expected paths are canonical because the opener receives resolved paths. A temporary
  // folder reached through a symbolic link would otherwise compare unequal.
  EXPECT_EQ(f.opener.folders, (std::vector<std::filesystem::path>{
                                  std::filesystem::canonical(f.path()),
                                  std::filesystem::canonical(f.path() / "games" / "zelda64")}));
  EXPECT_TRUE(f.opener.urls.empty());
}

TEST(OpenFolder, RefusesInStepOrder) {
  // The rows follow the order of the checks: the entry must exist, its path must be usable, then
  // its folder must be on disk. "game.exe" fails at the second step, before the disk matters.
  const std::pair<const char*, const char*> cases[] = {
      {"shipwright", "Add this game first."},  // a catalogue game without an entry
      {"custom-9", "Add this game first."},
      {"custom-2", "Invalid executable path."},
      {"custom-1", "The selected folder is unavailable."},
  };
  for (const auto& [id, text] : cases) {
    SCOPED_TRACE(id);
    Folders f;
    auto refused = f.open(std::string(id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), text);
    EXPECT_TRUE(f.opener.folders.empty());
  }
  Folders f;
  f.opener.fails = true;
  auto failed = f.open(std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not open the folder.");

  // A poisoned store refuses even the data folder, which needs no library entry, and the opener is
  // not reached.
  Folders poisoned;
  poisoned.store->poison();
  auto busy = poisoned.open(std::nullopt);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), "Library busy.");
  EXPECT_TRUE(poisoned.opener.folders.empty());
}

TEST(OpenFolder, IsRegisteredWithAnOptionalGameId) {
  // Folders::open bypasses the command table, so the registration is checked separately.
  const auto* command = commands::find_command("open_folder");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->mode, commands::CommandMode::sync);
}

}  // namespace
