// Loading every document at start-up, ended by the notifications' load step
// (their first refresh), as the launcher registers it.
#include "app/load_core_documents.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "notifications/notice_refresh.hpp"
#include "notifications/notifications_loading.hpp"

#include "support/blocked_save.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "support/recording_file_system.hpp"

namespace {

using test_support::DataFolderFixture;

// Each Start sets its fake clock to this moment, so stored times are past or ahead by comparison
// with it: the jobs' createdAt of 1700000000000 lies before it, and the far-ahead test adds days
// to it.
constexpr std::int64_t NOW_MS = 1'750'000'000'000;  // mid-2025
// Sixty-four hex digits, the length of a SHA-256 digest in text. It is used both as a notice id
// and as a save's digest.
const std::string DIGEST_A(64, 'a');
const std::string DIGEST_B(64, 'b');

// Every document that a full data folder holds, valid and small.
std::string notifications_text() {
  // The raw literals are closed and reopened around each digest, because nothing is substituted
  // inside them. "updates" is off here while a fresh history has it on, so a test can tell loaded
  // switches from default ones.
  return R"({"version":1,"initialized":true,"seen":[")" + DIGEST_A + R"("],"items":[{"id":")" +
         DIGEST_A +
         R"(","category":"downloads","gameId":"openmw","title":"OpenMW installed","message":"Done.","createdAt":1000,"readAt":0}],"enabled":{"achievements":true,"downloads":true,"updates":false}})";
}

// The save digest is spelled in upper-case hex, unlike DIGEST_A, so the full-folder test also
// shows that such an entry is loaded and not dropped.
std::string progress_text() {
  return R"({"version":1,"sources":{"openmw":"/saves/openmw"},"unlocked":{"openmw":{"auto-first-save":{"detectedAt":2000,"adapterId":"openmw-esm","adapterVersion":1,"saveSha256":")" +
         std::string(64, 'C') + R"("}}}})";
}

std::string library_text() {
  return R"({"version":1,"entries":{"custom-1":{"gameId":"custom-1","title":"My game","executable":"/games/my.exe","sha256":")" +
         std::string(64, 'D') + R"(","addedAt":5,"arguments":["-w"]}}})";
}

// zeta is wishlisted but absent from wishlistOrder, which gives the load a gap to fill: the stored
// order ["openmw"] has to come back as ["openmw", "zeta"].
std::string preferences_text() {
  return R"({"version":1,"games":{"zeta":{"wishlist":true},"openmw":{"favorite":true,"wishlist":true,"achievements":{"goal-1":1000}}},"settings":{"offline":true},"wishlistOrder":["openmw"]})";
}

// Shared by the release cache and by the jobs, which both carry a whole release. The game id goes
// in unescaped, so it must hold no quote or backslash.
std::string release_text(const std::string& game_id) {
  return R"({"gameId":")" + game_id +
         R"(","releaseId":7,"tag":"v1","name":"One","body":"","url":"https://github.com/o/r/releases/tag/v1","publishedAt":"2025-01-01T00:00:00Z","checkedAt":3000,"assets":[{"id":9,"name":"pkg.zip","size":10,"url":"https://github.com/o/r/releases/download/v1/pkg.zip","sha256":")" +
         DIGEST_B +
         R"(","managed":true,"integritySource":"github","dependency":null}],"prerelease":false})";
}

// The id is one the built-in seed does not have. Finding it in the Core proves that the cache was
// read, and missing it proves that the load fell back to the seed.
std::string releases_text() {
  return R"({"version":1,"releases":{"zz-test-game":)" + release_text("zz-test-game") + "}}";
}

// The asset repeats the one inside the release, field for field, so keep the two alike when
// changing either. The numbers agree as well: 4 of 10 bytes is a progress of 40. The speed of 500
// is there to be reset, since nothing is being transferred right after a start.
std::string job_text(const std::string& id, const std::string& status, const std::string& error) {
  return R"({"id":")" + id + R"(","gameId":"openmw","title":"OpenMW","release":)" +
         release_text("openmw") +
         R"(,"asset":{"id":9,"name":"pkg.zip","size":10,"url":"https://github.com/o/r/releases/download/v1/pkg.zip","sha256":")" +
         DIGEST_B + R"(","managed":true,"integritySource":"github","dependency":null},"status":")" +
         status + R"(","downloaded":4,"total":10,"speed":500,"progress":40,"error":")" + error +
         R"(","createdAt":1700000000000})";
}

// One job for each way a stored state is treated: a transfer cut off by the app closing, a pause
// that already has a reason, and a failure. The ids are the game id, a dash and digits, the form
// the load insists on.
std::string downloads_text() {
  return R"({"version":1,"jobs":[)" + job_text("openmw-1700000000000", "downloading", "") + "," +
         job_text("openmw-1700000000001", "paused", "Paused in offline mode.") + "," +
         job_text("openmw-1700000000002", "failed", "Network lost.") + "]}";
}

// A data folder with the options to load it. The options point at the clock in the same object, so
// a Start must stay where it was built: a copy would still use the first one's clock.
struct Start {
  DataFolderFixture folder;
  test_support::FakeClock clock;
  app::CoreLoadOptions options;

  Start() {
    clock.set_unix_millis(NOW_MS);
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    // Accepts every job, so that only the loader's own checks can refuse one. A test that needs a
    // refusal replaces this before it loads.
    options.validate_job = [](const downloads::Job&) -> Status { return {}; };
  }

  // Puts down a complete, valid folder. Tests for damaged or absent documents call this first and
  // then alter single files, so whatever differs in the result comes from that one change.
  void write_all() {
    folder.write("notifications-v1.json", notifications_text());
    folder.write("automatic-progress-v1.json", progress_text());
    folder.write("library-v1.json", library_text());
    folder.write("preferences-v1.json", preferences_text());
    folder.write("releases-v1.json", releases_text());
    folder.write("downloads-v1.json", downloads_text());
  }

  // Runs the load steps alone, without the sweep of temporary names and the first-start
  // preferences save that open_core adds. The options are read at the call, so a test may change
  // them up to this point.
  Result<runtime::Core> load() { return app::load_core_documents(folder.path(), options); }
};

// The path does not exist yet when the load begins. Creating it is part of the load, and absent
// documents count as empty ones, with no warning.
TEST(LoadCoreDocuments, MissingFolderIsCreatedAndEveryPartStartsEmpty) {
  Start start;
  auto core = start.load();
  ASSERT_TRUE(core) << core.error();
  EXPECT_TRUE(std::filesystem::is_directory(start.folder.path()));
  EXPECT_EQ(core->data_folder, start.folder.path());
  EXPECT_TRUE(core->library.entries.empty());
  EXPECT_EQ(core->library.path, start.folder / "library-v1.json");
  EXPECT_EQ(core->preferences.document, preferences::default_preferences_document());
  EXPECT_TRUE(core->downloads.jobs.empty());
  EXPECT_TRUE(core->automatic_progress.journal->unlocked.empty());
  EXPECT_EQ(core->warning, "");
  EXPECT_FALSE(core->notifications.warning);
  EXPECT_FALSE(core->community_session);
  EXPECT_TRUE(core->running_games.empty());
  EXPECT_TRUE(core->running_preparations.empty());
  EXPECT_TRUE(core->finished_preparations.empty());
  // The first refresh initialises the history and writes it; nothing else is
  // written (the first-start preferences save belongs to open_core).
  EXPECT_TRUE(core->notifications.history->initialized);
  const auto files = start.folder.picture();
  // Fatal, because the next line dereferences begin(), which an empty map does not allow.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "notifications-v1.json");
  // Initialising marks what exists now (the seeded releases) as seen without
  // listing it, so a fresh start shows no notice.
  const auto written = json::parse(start.folder.read("notifications-v1.json"));
  ASSERT_TRUE(written);
  EXPECT_EQ((*written)["initialized"], true);
  EXPECT_TRUE((*written)["items"].empty());
  // Comparing the written text checks all three switches at once, and also that no further
  // category is stored.
  EXPECT_EQ(json::write((*written)["enabled"], json::Form::compact).value(),
            R"({"achievements":true,"downloads":true,"updates":true})");
}

// The picture of a data folder without the notification history, which the
// first refresh brings up to date with notices for what it finds.
std::map<std::string, std::string> without_history(std::map<std::string, std::string> picture) {
  // The map was passed by value, so the caller's picture keeps its entry. Erasing a name that is
  // not there does nothing, so a folder without a history works too.
  picture.erase("notifications-v1.json");
  return picture;
}

// The history is left out of the comparison because the closing refresh adds a notice for the
// failed job. Every other file must keep its exact content, even where the Core in memory now
// differs from it, as with the wishlist order and the job states.
TEST(LoadCoreDocuments, FullFolderLoadsEveryDocumentAndWritesNothing) {
  Start start;
  start.write_all();
  const auto before = start.folder.picture();
  auto core = start.load();
  ASSERT_TRUE(core) << core.error();
  EXPECT_EQ(without_history(start.folder.picture()), without_history(before));

  // The stored notice stays; the failed download adds its own.
  ASSERT_EQ(core->notifications.history->items.size(), 2u);
  // The stored notice is the last item, so the new one was put in front of it.
  EXPECT_EQ(core->notifications.history->items.back().title, "OpenMW installed");
  EXPECT_FALSE(core->notifications.history->enabled.at("updates"));
  ASSERT_EQ(core->automatic_progress.journal->unlocked.at("openmw").size(), 1u);
  EXPECT_EQ(core->library.entries.at("custom-1").title, "My game");
  // Wishlisted games missing from the order are appended in id order.
  EXPECT_EQ(core->preferences.document->wishlist_order,
            (std::vector<std::string>{"openmw", "zeta"}));
  EXPECT_TRUE(core->preferences.document->settings.offline);
  EXPECT_TRUE(core->releases.releases.contains("zz-test-game"));

  // Fatal, since the checks below index the three jobs directly.
  ASSERT_EQ(core->downloads.jobs.size(), 3u);
  const auto& jobs = core->downloads.jobs;
  // Stored as "downloading" with no error. No transfer survives the end of the app, so the job
  // comes back paused with a text that tells the user why.
  EXPECT_EQ(jobs[0].status, "paused");
  EXPECT_EQ(jobs[0].error, "Paused when the app closed. Resume when ready.");
  // Already paused, so its own reason is kept and not replaced by the text about the app closing.
  EXPECT_EQ(jobs[1].status, "paused");
  EXPECT_EQ(jobs[1].error, "Paused in offline mode.");
  EXPECT_EQ(jobs[2].status, "failed");
  EXPECT_EQ(jobs[2].error, "Network lost.");
  // All three were stored with a speed of 500, including the paused and the failed one.
  for (const auto& job : jobs) EXPECT_EQ(job.speed, 0u);
  EXPECT_EQ(core->warning, "");
}

// The trace prints these as numbers, so a failing case reads 0 for unparsable, 1 for folder, 2 for
// link and 3 for invalid. Adding a kind in the middle shifts them.
enum class Damage { unparsable, folder, link, invalid };

// One way of spoiling one document and what start-up must answer. The file has to be one that
// write_all puts down, because its valid text is read before it is replaced.
struct DamageCase {
  const char* file;
  Damage damage;
  const char* invalid_text;  // used with Damage::invalid
  const char* expected;      // nullptr: start-up goes on
};

// Each document appears once with each kind of damage. A folder or a link in a document's place
// gives the same text as an oversized file. The invalid texts are well-formed JSON with an
// unsupported version, so they pass the parser and are refused by the document's own check. The
// release rows expect no error and are taken up by the test of the release cache.
const DamageCase DAMAGE_CASES[] = {
    {"automatic-progress-v1.json", Damage::unparsable, "",
     "Local data could not be read. Keep a copy before repairing it."},
    {"automatic-progress-v1.json", Damage::folder, "",
     "The local data file exceeds its size limit."},
    {"automatic-progress-v1.json", Damage::link, "", "The local data file exceeds its size limit."},
    {"automatic-progress-v1.json", Damage::invalid, R"({"version":2})",
     "Unsupported automatic-achievement journal. Keep a copy before repairing it."},
    {"library-v1.json", Damage::unparsable, "",
     "Local data could not be read. Keep a copy before repairing it."},
    {"library-v1.json", Damage::folder, "", "The local data file exceeds its size limit."},
    {"library-v1.json", Damage::link, "", "The local data file exceeds its size limit."},
    {"library-v1.json", Damage::invalid, R"({"version":2,"entries":{}})",
     "Unsupported library version or size."},
    {"preferences-v1.json", Damage::unparsable, "",
     "Local data could not be read. Keep a copy before repairing it."},
    {"preferences-v1.json", Damage::folder, "", "The local data file exceeds its size limit."},
    {"preferences-v1.json", Damage::link, "", "The local data file exceeds its size limit."},
    {"preferences-v1.json", Damage::invalid, R"({"version":2})",
     "Unsupported preferences version or size."},
    {"downloads-v1.json", Damage::unparsable, "",
     "Local data could not be read. Keep a copy before repairing it."},
    {"downloads-v1.json", Damage::folder, "", "The local data file exceeds its size limit."},
    {"downloads-v1.json", Damage::link, "", "The local data file exceeds its size limit."},
    {"downloads-v1.json", Damage::invalid, R"({"version":2,"jobs":[]})",
     "Unsupported download queue."},
    {"releases-v1.json", Damage::unparsable, "", nullptr},
    {"releases-v1.json", Damage::folder, "", nullptr},
    {"releases-v1.json", Damage::link, "", nullptr},
    {"releases-v1.json", Damage::invalid, R"({"version":2,"releases":{}})", nullptr},
};

// Replaces one document of a folder already filled by write_all.
void damage(const DataFolderFixture& folder, const DamageCase& c) {
  const auto path = folder / c.file;
  // Read before the removal below, because the link case needs the valid text for its target.
  const std::string valid = folder.read(c.file);
  // The name must be free: neither a directory nor a link can be created where a file still
  // stands.
  std::filesystem::remove_all(path);
  switch (c.damage) {
    case Damage::unparsable:
      // Cut off after the comma, as a half-written file would be.
      folder.write(c.file, "{\"version\": 1,");
      break;
    case Damage::folder:
      std::filesystem::create_directories(path);
      break;
    case Damage::link: {
      // A link to the valid document: links are refused, not followed.
      const auto target = folder.outside() / c.file;
      // The unnamed stream is closed at the end of this statement, so the target is complete
      // before the link to it is made. As its content is valid, a refusal can only be due to the
      // link.
      std::ofstream(target, std::ios::binary) << valid;
      std::filesystem::create_symlink(target, path);
      break;
    }
    case Damage::invalid:
      folder.write(c.file, c.invalid_text);
      break;
  }
}

// A document holding the user's own data is never replaced by an empty one. The load fails with a
// text for the user, and the damaged file stays as it was for repair.
TEST(LoadCoreDocuments, EachDamagedDocumentStopsStartUpWithItsTextAndChangesNothing) {
  for (const auto& c : DAMAGE_CASES) {
    if (c.expected == nullptr) continue;
    SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(static_cast<int>(c.damage)));
    Start start;
    start.write_all();
    damage(start.folder, c);
    // Taken after the damage, so it is the damaged folder that must stay the same. The history is
    // compared too, which shows that no refresh wrote it before the load gave up.
    const auto before = start.folder.picture();
    auto core = start.load();
    ASSERT_FALSE(core);
    EXPECT_EQ(core.error(), c.expected);
    EXPECT_EQ(start.folder.picture(), before);
  }
}

// Unlike the other documents, the release cache can be given up: the seed takes its place and the
// user is told nothing.
TEST(LoadCoreDocuments, DamagedReleaseCacheStartsFromTheSeedWithoutWarning) {
  // An empty folder yields the seed and nothing else, which makes its releases the yardstick for
  // each damaged case.
  Start seed_only;
  auto plain = seed_only.load();
  ASSERT_TRUE(plain) << plain.error();
  for (const auto& c : DAMAGE_CASES) {
    // The view makes this a comparison of text; two plain char pointers would be compared by
    // address.
    if (std::string_view(c.file) != "releases-v1.json") continue;
    SCOPED_TRACE(static_cast<int>(c.damage));
    Start start;
    start.write_all();
    damage(start.folder, c);
    const auto before = start.folder.picture();
    auto core = start.load();
    ASSERT_TRUE(core) << core.error();
    EXPECT_EQ(core->releases.releases, plain->releases.releases);
    EXPECT_FALSE(core->releases.releases.contains("zz-test-game"));
    EXPECT_EQ(core->warning, "");
    EXPECT_FALSE(core->notifications.warning);
    EXPECT_EQ(without_history(start.folder.picture()), without_history(before));
  }
}

// A damaged history does not stop start-up, but it is not overwritten either. The Core works with
// an empty history in memory, and refreshes leave the file alone.
TEST(LoadCoreDocuments, DamagedNotificationHistoryStartsWithTheWarningAndIsKept) {
  struct Case {
    const char* name;
    std::function<void(const DataFolderFixture&)> damage;
    const char* failure;
  };
  const Case cases[] = {
      {"unparsable", [](const DataFolderFixture& f) { f.write("notifications-v1.json", "[1,"); },
       "Local data could not be read. Keep a copy before repairing it."},
      {"folder",
       [](const DataFolderFixture& f) {
         // Creating a directory over an existing file fails, so the file goes first.
         std::filesystem::remove(f / "notifications-v1.json");
         std::filesystem::create_directories(f / "notifications-v1.json");
       },
       "The local data file exceeds its size limit."},
      {"link",
       [](const DataFolderFixture& f) {
         // Moving the valid file out and linking back to it leaves good content behind the link. A
         // rename works only within one file system, so the outside folder must share it with the
         // data folder.
         std::filesystem::rename(f / "notifications-v1.json", f.outside() / "n.json");
         std::filesystem::create_symlink(f.outside() / "n.json", f / "notifications-v1.json");
       },
       "The local data file exceeds its size limit."},
      {"invalid",
       [](const DataFolderFixture& f) {
         // This parses and has the right version, so it reaches the check of the content and fails
         // there, with a text of its own.
         f.write("notifications-v1.json", R"({"version":1,"enabled":{"downloads":true}})");
       },
       "Notification history is invalid. Keep a copy before repairing it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start start;
    start.write_all();
    c.damage(start.folder);
    const auto before = start.folder.picture();
    auto core = start.load();
    ASSERT_TRUE(core) << core.error();
    const std::string warning =
        std::string("Notification history could not be opened. The original file was kept. ") +
        c.failure;
    EXPECT_EQ(core->notifications.warning, warning);
    // The same text stands in both places: with the notifications, and as the Core's general
    // warning.
    EXPECT_EQ(core->warning, warning);
    // Marked as initialised although nothing was loaded, and with no items despite the failed job
    // in the folder.
    EXPECT_TRUE(core->notifications.history->initialized);
    EXPECT_TRUE(core->notifications.history->items.empty());
    EXPECT_TRUE(core->notifications.history->seen.empty());
    // The refresh that ran at the end of loading wrote nothing.
    EXPECT_EQ(start.folder.picture(), before);
    // A later refresh reports success and still writes nothing, so the original is kept beyond the
    // end of loading.
    EXPECT_EQ(notifications::refresh_notifications(*core, NOW_MS), Status{});
    EXPECT_EQ(start.folder.picture(), before);
  }
}

// With several documents damaged, the user gets one text, that of the first in load order.
TEST(LoadCoreDocuments, TheFirstDamagedDocumentInLoadOrderDecides) {
  // progress before library before preferences before downloads.
  struct Bad {
    const char* file;
    const char* text;
    const char* failure;
  };
  // The position in this list is the expected load order. Moving a load step means moving its row.
  const std::vector<Bad> order = {
      {"automatic-progress-v1.json", R"({"version":9})",
       "Unsupported automatic-achievement journal. Keep a copy before repairing it."},
      {"library-v1.json", R"({"version":9,"entries":{}})", "Unsupported library version or size."},
      {"preferences-v1.json", R"({"version":9})", "Unsupported preferences version or size."},
      {"downloads-v1.json", R"({"version":9,"jobs":[]})", "Unsupported download queue."},
  };
  // Each round damages the documents from "first" onwards and leaves the earlier ones valid. With
  // first = 1, progress is intact while library, preferences and downloads are bad, and the
  // library's text must come back.
  for (std::size_t first = 0; first < order.size(); ++first) {
    Start start;
    start.write_all();
    for (std::size_t i = first; i < order.size(); ++i)
      start.folder.write(order[i].file, order[i].text);
    // The history and the release cache are broken in every round. Neither ends start-up, so
    // neither may take the place of the expected text.
    start.folder.write("notifications-v1.json", "not json");
    start.folder.write("releases-v1.json", "not json");
    auto core = start.load();
    ASSERT_FALSE(core);
    EXPECT_EQ(core.error(), order[first].failure);
  }
}

TEST(LoadCoreDocuments, DataFolderThatCannotBeCreated) {
  Start start;
  // Only the parent is made, which leaves the folder's own name free for the file written next.
  std::filesystem::create_directories(start.folder.path().parent_path());
  std::ofstream(start.folder.path()) << "a file where the folder belongs";
  auto core = start.load();
  ASSERT_FALSE(core);
  EXPECT_EQ(core.error(), "Could not create local app storage.");
}

// A time ahead of the clock, as left by a clock that was once set wrong, is cut to the present in
// each of the three documents that store one.
TEST(LoadCoreDocuments, StoredTimesFarAheadAreBroughtBackToNow) {
  Start start;
  // Three days of 86'400'000 ms each, which gives 1750259200000 against a present of
  // 1750000000000.
  const auto far = std::to_string(NOW_MS + 3 * 86'400'000LL);
  start.folder.write(
      "notifications-v1.json",
      R"({"version":1,"initialized":true,"items":[{"id":")" + DIGEST_A +
          R"(","category":"updates","gameId":"openmw","title":"t","message":"m","createdAt":)" +
          far + R"(,"readAt":)" + far + "}]}");
  // This text and the preferences below carry no version, and the load takes both.
  start.folder.write("automatic-progress-v1.json",
                     R"({"unlocked":{"openmw":{"auto-level-10":{"detectedAt":)" + far +
                         R"(,"adapterId":"openmw-esm","adapterVersion":1,"saveSha256":")" +
                         DIGEST_A + R"("}}}})");
  start.folder.write("preferences-v1.json",
                     R"({"games":{"openmw":{"wishlist":true,"wishlistAddedAt":)" + far + "}}}");
  auto core = start.load();
  ASSERT_TRUE(core) << core.error();
  // The stored times are unsigned and NOW_MS is signed; the cast keeps the comparison within one
  // type.
  EXPECT_EQ(core->notifications.history->items.at(0).created_at,
            static_cast<std::uint64_t>(NOW_MS));
  EXPECT_EQ(core->notifications.history->items.at(0).read_at, static_cast<std::uint64_t>(NOW_MS));
  EXPECT_EQ(core->automatic_progress.journal->unlocked.at("openmw").at("auto-level-10").detected_at,
            static_cast<std::uint64_t>(NOW_MS));
  EXPECT_EQ(core->preferences.document->games.at("openmw").wishlist_added_at,
            static_cast<std::uint64_t>(NOW_MS));
}

TEST(LoadCoreDocuments, StoredJobsWithAnIdNotOfTheirGameAreRefused) {
  // In turn: no digits after the dash, a letter among the digits, a path that climbs out of its
  // folder, the id of another game, and no dash. The validator accepts everything here, so the
  // refusal is the loader's own.
  for (const char* id : {"openmw-", "openmw-12a", "openmw-../../x", "other-1", "openmw1"}) {
    SCOPED_TRACE(id);
    Start start;
    start.folder.write("downloads-v1.json",
                       R"({"version":1,"jobs":[)" + job_text(id, "queued", "") + "]}");
    auto core = start.load();
    ASSERT_FALSE(core);
    // One bad id refuses the whole queue and with it the start, unlike a job that the validator
    // turns down.
    EXPECT_EQ(core.error(), "Invalid managed download metadata.");
  }
}

// The registry can change in an update: a stored job it no longer accepts
// must not block start-up until the user edits the file.
TEST(LoadCoreDocuments, JobsThatNoLongerValidateComeBackFailed) {
  Start start;
  start.write_all();
  // Set after the Start is built and before the load, in place of the validator that accepts
  // everything.
  start.options.validate_job = [](const downloads::Job&) -> Status {
    return fail("No installation adapter for this game.");
  };
  const auto before = start.folder.picture();
  auto core = start.load();
  ASSERT_TRUE(core) << core.error();
  // Collected as pairs so that one comparison shows the state and the text of all jobs when it
  // fails.
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& job : core->downloads.jobs) shown.emplace_back(job.status, job.error);
  // The cut-off and the paused job take the validator's text as their error. The third had failed
  // before and keeps its first reason, which tells the user more.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"failed", "No installation adapter for this game."},
      {"failed", "No installation adapter for this game."},
      {"failed", "Network lost."}};
  EXPECT_EQ(shown, expected);
  // Only the notices of the failed jobs are written; the queue waits for its next save.
  EXPECT_EQ(without_history(start.folder.picture()), without_history(before));
}

TEST(OpenCore, FirstStartSavesFreshPreferencesOnlineAndLaterStartsKeepTheStoredValue) {
  Start start;
  auto first = app::open_core(start.folder.path(), start.options);
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(first->preferences.document->settings.offline);
  ASSERT_TRUE(std::filesystem::exists(start.folder / "preferences-v1.json"));
  // The file is written in the spaced form, with a blank after the colon. The edit below searches
  // for this same text.
  EXPECT_NE(start.folder.read("preferences-v1.json").find("\"offline\": false"), std::string::npos);

  // The user switches offline mode on; the next start leaves it on.
  auto stored = start.folder.read("preferences-v1.json");
  // Sixteen is the length of the text being replaced: nine for the quoted name, two for the colon
  // and blank, five for "false". If the text were absent, replace would throw because find returns
  // npos.
  stored.replace(stored.find("\"offline\": false"), 16, "\"offline\": true");
  start.folder.write("preferences-v1.json", stored);
  auto second = app::open_core(start.folder.path(), start.options);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(second->preferences.document->settings.offline);
  // Byte for byte the same, so a later start does not save the preferences again.
  EXPECT_EQ(start.folder.read("preferences-v1.json"), stored);
}

// The sweep runs before the load steps, whose last one saves the
// notification history: what a killed save or a stray hand left at its
// temporary name (a link, a file another name shares) is gone before that
// save, not after it.
TEST(OpenCore, TheSweepClearsTemporaryNamesBeforeTheFirstSave) {
  // Plain function pointers are enough, as the lambdas capture nothing.
  const struct {
    const char* name;
    void (*plant)(const std::filesystem::path& tmp, const std::filesystem::path& outside);
  } cases[] = {
      {"a link",
       [](const std::filesystem::path& tmp, const std::filesystem::path& outside) {
         std::filesystem::create_symlink(outside, tmp);
       }},
      {"a file another name shares",
       [](const std::filesystem::path& tmp, const std::filesystem::path& outside) {
         // Both names now lead to the same data, so writing into the temporary file would change
         // the outside one. A hard link needs both on one file system.
         std::filesystem::create_hard_link(outside, tmp);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start start;
    start.write_all();
    // With no history on disk, the refresh that ends the load has to save one, and that save goes
    // through the planted name.
    std::filesystem::remove(start.folder / "notifications-v1.json");
    const auto outside = start.folder.outside() / "elsewhere";
    test_support::write_file(outside, "untouched");
    c.plant(start.folder / "notifications-v1.json.tmp", outside);
    auto core = app::open_core(start.folder.path(), start.options);
    ASSERT_TRUE(core) << core.error();
    EXPECT_EQ(core->warning, "");
    EXPECT_FALSE(core->notifications.warning);
    EXPECT_TRUE(std::filesystem::is_regular_file(start.folder / "notifications-v1.json"));
    // The save went through neither the link nor the shared file. Removing a name leaves the data
    // it led to as it was.
    EXPECT_EQ(test_support::read_file(outside), "untouched");
  }
}

// A first start clears what stands at the preferences' temporary name and
// starts; only what cannot be cleared ends start-up, with the store's text
// and the path in the way.
TEST(OpenCore, AFirstStartSaveMeetsWhatStandsAtTheTemporaryName) {
  const struct {
    const char* name;
    void (*plant)(const std::filesystem::path& tmp);
  } cleared[] = {
      {"an empty folder",
       [](const std::filesystem::path& tmp) { std::filesystem::create_directories(tmp); }},
      {"a FIFO",
       [](const std::filesystem::path& tmp) { ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0); }},
      {"a link to a folder",
       [](const std::filesystem::path& tmp) {
         // From the temporary name, two steps up lead to the parent of the data folder, a
         // directory that surely exists.
         std::filesystem::create_directory_symlink(tmp.parent_path().parent_path(), tmp);
       }},
  };
  for (const auto& c : cleared) {
    SCOPED_TRACE(c.name);
    Start start;
    // The folder must be there to plant anything in it. It still counts as a first start, because
    // the preferences are saved afresh.
    std::filesystem::create_directories(start.folder.path());
    c.plant(start.folder / "preferences-v1.json.tmp");
    auto core = app::open_core(start.folder.path(), start.options);
    ASSERT_TRUE(core) << core.error();
    EXPECT_FALSE(core->preferences.document->settings.offline);
    EXPECT_TRUE(std::filesystem::is_regular_file(start.folder / "preferences-v1.json"));
    EXPECT_EQ(core->warning, "");
  }

  Start start;
  // Blocks the temporary name with a folder that has something in it, and returns that path for
  // the expected text. The empty folder above could be cleared; this one is kept.
  const auto tmp = test_support::block_saves_of(start.folder / "preferences-v1.json");
  auto core = app::open_core(start.folder.path(), start.options);
  ASSERT_FALSE(core);
  EXPECT_EQ(core.error(), "Could not save local data. Something is in the way at " + tmp.string() +
                              "; move it elsewhere.");
  EXPECT_FALSE(std::filesystem::exists(start.folder / "preferences-v1.json"));
  // What the blocking folder holds is still there, so the attempt to clear the name took nothing
  // away.
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "held"));
}

// What stays in the way at start-up is the Core's warning, naming the path:
// every save of that document would fail with the bare store's text.
TEST(OpenCore, WhatStaysInTheWayIsTheWarning) {
  // The preferences exist, so this start has no first save to fail, and the library is only read.
  // That is why the same obstacle ends in a warning here and not in an error.
  Start start;
  start.write_all();
  const auto tmp = test_support::block_saves_of(start.folder / "library-v1.json");
  auto core = app::open_core(start.folder.path(), start.options);
  ASSERT_TRUE(core) << core.error();
  EXPECT_EQ(core->warning, "Could not save local data. Something is in the way at " + tmp.string() +
                               "; move it elsewhere.");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "held"));
}

// The data folder made by a first start is flushed into its parent before
// anything is written into it.
TEST(OpenCore, TheDataFolderIsFlushedIntoItsParentWhenMade) {
  Start start;
  // Notes the calls made through it in order, which lets the test check a sequence that the
  // finished folder no longer shows.
  test_support::RecordingFileSystem recording;
  start.options.files = &recording;
  auto core = app::open_core(start.folder.path(), start.options);
  ASSERT_TRUE(core) << core.error();
  // A new directory's entry is durable only once its parent is flushed; without that, a power cut
  // could lose the folder with all that was saved in it. The list is compared whole, so an extra
  // call or another order fails.
  const std::vector<std::string> made = {"create " + start.folder.path().string(),
                                         "flush " + start.folder.path().parent_path().string()};
  EXPECT_EQ(recording.events, made);

  // Once it exists, nothing is made or flushed again.
  recording.events.clear();
  // The same Start is used again, so the folder and its preferences are now in place.
  ASSERT_TRUE(app::open_core(start.folder.path(), start.options));
  EXPECT_TRUE(recording.events.empty());
}

}  // namespace
