// Progress passes over real save files with a text reader and a fixed clock:
// the per-file and per-game texts, the size rules, the cache, the rules and
// goal progress, the journal, and the failures a pass must survive.
#include "progress/progress_check.hpp"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <set>
#include <thread>

#include "documents/document_store.hpp"
#include "progress/progress_sources.hpp"
#include "support/core_records.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "support/progress_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Signed, as the fake clock is set with it, so comparisons with the unsigned checked_at and
// detected_at cast it first.
constexpr std::int64_t NOW = 1'750'000'000'000;

// Runs passes against a real scratch folder, with the reader, file system, environment and clock
// replaced by steerable ones. A test writes save files, binds a folder or adds a library copy,
// calls pass(), and then reads status and journal back out of the store.
class ProgressCheck : public ::testing::Test {
 protected:
  // The services hold the addresses of the fixture's own files, environment and clock, so a change
  // a test makes to one of them reaches the next pass without setting the services up again.
  ProgressCheck() : store(test_support::make_progress_store(scratch / "data")) {
    clock.set_unix_millis(NOW);
    services.reader = reader.reader();
    services.files = &files;
    services.environment = &environment;
    services.clock = &clock;
  }

  // Binds `folder` to the game in memory, as a loaded journal would.
  void bind(const std::string& game_id, const fs::path& folder) {
    // The lock is held to the end of the function. Binding a game a second time replaces its
    // folder, since the map is written by key.
    auto core = store->lock();
    (*core)->automatic_progress.journal.edit().sources[game_id] = folder;
  }
  void add_copy(const std::string& game_id, const fs::path& folder) {
    // The temporary lock lives until the end of the full expression, so it covers the whole call.
    test_support::put_library_copy(**store->lock(), game_id, folder);
  }
  progress::PassOutcome pass() { return progress::run_progress_check(store, services); }
  std::map<std::string, progress::ProgressStatus> status() {
    // Returns a copy made while the lock is still held, so tests can look at it freely and run
    // further passes.
    return (*store->lock())->automatic_progress.status;
  }
  progress::ProgressStatus status_of(const std::string& game_id) {
    auto all = status();
    EXPECT_TRUE(all.contains(game_id)) << game_id;
    // A missing game has already been recorded as a failure above. Indexing the copy then yields a
    // default status, so the test carries on without an exception and without touching the store.
    return all[game_id];
  }
  progress::AutomaticProgressDocument journal() {
    return (*store->lock())->automatic_progress.journal;
  }

  // Declaration order matters: the environment and the store are both built from paths inside the
  // scratch folder, so it must come first.
  test_support::ScratchFolder scratch;
  test_support::TextSaveReader reader;
  test_support::SteeredFileSystem files;
  test_support::FakeEnvironment environment{
      {{"HOME", (scratch / "home").string()}, {"USER", "ann"}}};
  test_support::FakeClock clock;
  progress::ProgressCheckServices services;
  commands::SharedCore store;
};

// Each row puts a single faulty file in a bound folder. With no valid file beside it, the file's
// own refusal becomes the game's message.
TEST_F(ProgressCheck, EachFileRefusalThenTheGameMessage) {
  const fs::path saves = scratch / "saves";
  struct Case {
    const char* name;
    std::string game;
    std::string file;
    // Creates the file and sets up the fault for it. It runs inside the loop, after the reset,
    // because a fault registered earlier would be wiped by that reset.
    std::function<void(const fs::path&)> make;
    std::string message;
  };
  // The inner lambda copies the bytes, since it is called long after the parameter of the outer
  // one is gone.
  auto text = [](std::string bytes) {
    return [bytes](const fs::path& p) { write_file(p, bytes); };
  };
  const Case cases[] = {
      {"unavailable", "ghostship", "save_0.json",
       [&](const fs::path& p) {
         write_file(p, "stars=1");
         files.unavailable.insert(p);
       },
       "Save file is unavailable."},
      {"empty", "ghostship", "save_0.json", text(""),
       "Save is empty, linked, or exceeds the 64 MiB reader limit."},
      {"wrong size", "zelda64", "mm.sav", text("questItems=1"),
       "This file's size does not match the selected game's save format."},
      {"cannot open", "ghostship", "save_0.json",
       [&](const fs::path& p) {
         write_file(p, "stars=1");
         files.read_fails[p] = platform::ReadStep::open;
       },
       "Could not open this save for reading."},
      {"cannot read", "ghostship", "save_0.json",
       [&](const fs::path& p) {
         write_file(p, "stars=1");
         files.read_fails[p] = platform::ReadStep::read;
       },
       "Could not read the game save."},
      {"gone after reading", "ghostship", "save_0.json",
       [&](const fs::path& p) {
         write_file(p, "stars=1");
         // The file is there when the pass first looks and while it is read, and is missing at the
         // check that follows, so the bytes already read are not used.
         files.followed_unavailable.insert(p);
       },
       "Save changed during its progress check."},
      {"reader refuses", "ghostship", "save_0.json", text("!This save is not readable."),
       "This save is not readable."},
      {"other game", "tomb-raider-i-trx", "save1.dat", text("level=5,gameVersion=2|level=7"),
       "This save does not contain progress for the selected game."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One store serves all rows, so the folder, the injected faults and the bindings are cleared
    // before each. Otherwise a game bound by an earlier row would be checked again.
    fs::remove_all(saves);
    fs::create_directories(saves);
    // Assigns into the same object, so the pointer held by the services stays valid.
    files = {};
    {
      // The block ends the lock here, because bind() and pass() take it again below.
      auto core = store->lock();
      (*core)->automatic_progress.journal.edit().sources.clear();
    }
    c.make(saves / c.file);
    bind(c.game, saves);
    ASSERT_EQ(pass(), progress::PassOutcome::ran);
    const auto s = status_of(c.game);
    EXPECT_EQ(s.message, c.message);
    // A refused file still counts as found, which separates "nothing there" from "nothing usable".
    EXPECT_EQ(s.files_found, 1u);
    EXPECT_EQ(s.valid_files, 0u);
    EXPECT_EQ(s.checked_at, static_cast<std::uint64_t>(NOW));
    EXPECT_EQ(s.source, saves);
    // A game whose files are all refused gets no entry in the journal at all, not even an empty
    // one.
    EXPECT_FALSE(journal().unlocked.contains(c.game));
  }
}

TEST_F(ProgressCheck, GameMessagesCountValidFilesOrShowTheFirstRefusal) {
  const fs::path saves = scratch / "saves";
  bind("ghostship", saves);
  fs::create_directories(saves);
  // The bound folder exists but is empty, which gives the waiting text and not an error.
  pass();
  EXPECT_EQ(status_of("ghostship").message,
            "Waiting for this game's save files. Choose its save folder if it uses another "
            "location.");

  // One valid file among three is enough to hide both refusals: the message counts valid files,
  // while files_found still says 3.
  write_file(saves / "save_0.json", "!First refusal.");
  write_file(saves / "save_1.json", "stars=3");
  write_file(saves / "save_2.json", "!Second refusal.");
  pass();
  EXPECT_EQ(status_of("ghostship").message, "Tracking 1 readable save file.");
  EXPECT_EQ(status_of("ghostship").files_found, 3u);
  write_file(saves / "save_2.json", "stars=4");
  pass();
  EXPECT_EQ(status_of("ghostship").message, "Tracking 2 readable save files.");
  // Now all three files fail for different reasons. The refusal of save_0.json is shown because it
  // comes first in path order.
  write_file(saves / "save_1.json", "");
  write_file(saves / "save_2.json", "!Second refusal.");
  pass();
  EXPECT_EQ(status_of("ghostship").message, "First refusal.");

  // An imported copy of a shared engine format waits for a binding.
  add_copy("spaghettikart", scratch / "kart");
  // The file has contents and sits in the copy's own folder, yet files_found stays 0 below:
  // without a binding the pass does not take saves from there for this game.
  write_file(scratch / "kart" / "mk64.eep", std::string(512, 'x'));
  pass();
  const auto kart = status_of("spaghettikart");
  EXPECT_EQ(kart.message,
            "Bind this game's own save folder. This shared engine format does not include a "
            "game-identity header.");
  EXPECT_EQ(kart.files_found, 0u);
  EXPECT_EQ(kart.source, std::nullopt);
  // A game with neither a copy nor a binding gets no status.
  EXPECT_EQ(status().size(), 2u);
}

// Every limit is tested on both sides where the table gives two rows: 1540 to 1600 bytes are
// accepted for doukutsu-rs, so 1539 and 1601 fail. The general limit is 64 * 1024 * 1024 =
// 67108864 bytes, and that exact size still passes.
TEST_F(ProgressCheck, SizesAtTheirLimits) {
  const struct {
    std::string game;
    std::string file;
    std::uint64_t size;
    bool passes;
    std::string refusal;
  } cases[] = {
      {"doukutsu-rs", "Profile.dat", 1539, false,
       "This file's size does not match the selected game's save format."},
      {"doukutsu-rs", "Profile.dat", 1540, true, ""},
      {"doukutsu-rs", "Profile.dat", 1600, true, ""},
      {"doukutsu-rs", "Profile.dat", 1601, false,
       "This file's size does not match the selected game's save format."},
      {"jak-and-daxter-opengoal", "bank0.bin", 124928, true, ""},
      {"jak-and-daxter-opengoal", "bank0.bin", 124929, false,
       "This file's size does not match the selected game's save format."},
      {"ghostship", "save_0.json", 67108864, true, ""},
      {"ghostship", "save_0.json", 67108865, false,
       "Save is empty, linked, or exceeds the 64 MiB reader limit."},
      {"ghostship", "save_0.json", 0, false,
       "Save is empty, linked, or exceeds the 64 MiB reader limit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game + " " + std::to_string(c.size));
    // The size is part of the folder name, so no row finds a file left by another.
    const fs::path saves = scratch / ("saves-" + c.game + std::to_string(c.size));
    write_file(saves / c.file, "");
    fs::resize_file(saves / c.file, c.size);  // sparse: no bytes on the disk
    {
      // Assigns the whole map, which drops the previous row's binding together with adding the new
      // one.
      auto core = store->lock();
      (*core)->automatic_progress.journal.edit().sources = {{c.game, saves}};
    }
    pass();
    const auto s = status_of(c.game);
    EXPECT_EQ(s.valid_files, c.passes ? 1u : 0u);
    // An accepted row has an empty refusal text, so its message is not compared.
    if (!c.passes) {
      EXPECT_EQ(s.message, c.refusal);
    }
  }
}

// A save that changes while it is read may be half written. The pass must then leave it to a later
// pass without handing the bytes to the reader.
TEST_F(ProgressCheck, AGameWritingItsSaveIsCheckedAgainNextPass) {
  const fs::path save = scratch / "saves" / "save_0.json";
  write_file(save, "stars=1");
  bind("ghostship", save.parent_path());
  // Runs after the bytes have been read and moves the file's time two seconds on, as a game
  // writing at that moment would.
  files.after_read = [&](const fs::path& p) {
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(2));
  };
  pass();
  EXPECT_EQ(status_of("ghostship").message,
            "The game is updating this save; it will be checked again automatically.");
  // The reader was never called, so the change was noticed before parsing.
  EXPECT_EQ(reader.calls(), 0);
  files.after_read = nullptr;
  // With the hook gone the same file is read and parsed, which shows that the earlier postponement
  // was not cached as a result.
  pass();
  EXPECT_EQ(status_of("ghostship").message, "Tracking 1 readable save file.");
  EXPECT_EQ(reader.calls(), 1);
}

TEST_F(ProgressCheck, UnchangedFilesComeFromTheCacheUntilTouched) {
  const fs::path saves = scratch / "saves";
  write_file(saves / "save_0.json", "!Not a save of this game.");
  write_file(saves / "save_1.json", "stars=2");
  bind("ghostship", saves);
  pass();
  pass();
  // Two files and two passes give two reader calls, not four. The refused file is cached as well
  // as the valid one.
  EXPECT_EQ(reader.calls(), 2);
  EXPECT_EQ(status_of("ghostship").message, "Tracking 1 readable save file.");
  fs::remove(saves / "save_1.json");
  pass();
  // With the valid file gone the cached refusal becomes the message, and the reader count stays at
  // 2.
  EXPECT_EQ(status_of("ghostship").message, "Not a save of this game.");
  EXPECT_EQ(reader.calls(), 2);
  // The contents and the size stay the same. A time shifted by one nanosecond is enough to make
  // the cached result stale, so the reader runs a third time.
  fs::last_write_time(saves / "save_0.json",
                      fs::last_write_time(saves / "save_0.json") + std::chrono::nanoseconds(1));
  pass();
  EXPECT_EQ(reader.calls(), 3);
}

TEST_F(ProgressCheck, APassFindingTheSameStatusKeepsItsGeneration) {
  // The generation tells whether the status was replaced, so a caller can skip work when it has
  // not moved. A pass must therefore not store an equal status as if it were new.
  const auto generation = [&] { return (*store->lock())->automatic_progress.status.generation(); };
  pass();
  const auto empty = generation();
  pass();
  EXPECT_EQ(generation(), empty);  // nothing bound, nothing found, twice

  write_file(scratch / "saves" / "save_0.json", "stars=1");
  bind("ghostship", scratch / "saves");
  pass();
  const auto found = generation();
  EXPECT_NE(found, empty);
  pass();
  // The clock is fixed, so the second pass gets an identical status, checked_at included, and the
  // generation stays.
  EXPECT_EQ(generation(), found);
  clock.set_unix_millis(NOW + 5000);  // the same files, checked at another time
  pass();
  EXPECT_NE(generation(), found);
  EXPECT_EQ(status_of("ghostship").checked_at, static_cast<std::uint64_t>(NOW + 5000));
}

TEST_F(ProgressCheck, RulesGoalProgressAndTheGameVersionFilter) {
  const fs::path mm = scratch / "mm";
  // The rules read questItems bit by bit: 7 is binary 0111 and proves remains 0, 1 and 2. In the
  // next file the profiles hold 2 and 15, and 15 is 1111, which adds remains 3 and is the first
  // value to prove all four.
  write_file(mm / "file1.json", "questItems=7,healthCapacity=144");
  write_file(mm / "file2.json", "questItems=2|questItems=15");
  bind("2-ship-2-harkinian", mm);
  const fs::path trx = scratch / "trx";
  // Three profiles in one save: version 1 at level 9, version 2 at level 20, and one at level 30
  // without a version. The first alone counts for this game, so any value other than 9 below would
  // mean that a foreign profile slipped through.
  write_file(trx / "save1.dat", "level=9,gameVersion=1|level=20,gameVersion=2|level=30");
  bind("tomb-raider-i-trx", trx);
  pass();

  const auto mm_status = status_of("2-ship-2-harkinian");
  // Goal progress keeps the best value found over all profiles of all files: all-remains shows 4
  // from the second file, not 3 from the first. Goals that are not reached are listed too, such as
  // ten-hearts at 144.
  EXPECT_EQ(mm_status.goal_progress,
            (std::map<std::string, std::uint64_t>{{"auto-remains-0", 1},
                                                  {"auto-remains-1", 1},
                                                  {"auto-remains-2", 1},
                                                  {"auto-remains-3", 1},
                                                  {"auto-all-remains", 4},
                                                  {"auto-ten-hearts", 144}}));
  const auto mm_unlocks = journal().unlocked.at("2-ship-2-harkinian");
  // Four single remains and the combined one. The health value of 144 is shown as progress but
  // falls short of its goal.
  EXPECT_EQ(mm_unlocks.size(), 5u);
  EXPECT_FALSE(mm_unlocks.contains("auto-ten-hearts"));
  // The first file in path order that proves an achievement is its evidence.
  EXPECT_EQ(mm_unlocks.at("auto-remains-0").save_sha256,
            text::sha256_hex("questItems=7,healthCapacity=144"));
  // file1.json proves three of the four remains, so the evidence for the combined goal has to come
  // from file2.json. The digest covers the whole file, not the profile that matched.
  EXPECT_EQ(mm_unlocks.at("auto-all-remains").save_sha256,
            text::sha256_hex("questItems=2|questItems=15"));
  EXPECT_EQ(mm_unlocks.at("auto-all-remains"),
            (progress::Unlock{static_cast<std::uint64_t>(NOW), "2ship-json", 1,
                              text::sha256_hex("questItems=2|questItems=15")}));

  const auto trx_status = status_of("tomb-raider-i-trx");
  EXPECT_EQ(
      trx_status.goal_progress,
      (std::map<std::string, std::uint64_t>{
          {"auto-level-4", 9}, {"auto-level-8", 9}, {"auto-level-12", 9}, {"auto-level-15", 9}}));
  const auto trx_unlocks = journal().unlocked.at("tomb-raider-i-trx");
  // Level 9 passes the goals at 4 and 8 but not those at 12 and 15, although all four show
  // progress.
  EXPECT_EQ(trx_unlocks.size(), 2u);
  EXPECT_TRUE(trx_unlocks.contains("auto-level-8"));
  // Saved as the pass found it.
  auto on_disk = documents::load_local_document<progress::AutomaticProgressDocument>(
      scratch / "data" / "automatic-progress-v1.json", 1 << 20);
  ASSERT_TRUE(on_disk) << on_disk.error();
  // Memory and disk must agree after a pass, so a restart loads the same unlocks.
  EXPECT_EQ(*on_disk, journal());
}

// The builds that run every game keep the three games' saves in one folder,
// in containers that do not say which game wrote them: the file name does.
TEST_F(ProgressCheck, TrxSavesThatNameNoGameTakeTheirFileNamesGame) {
  // All three games are bound to this one folder, so each file is offered to each game and its
  // owner has to be worked out per profile.
  const fs::path shared = scratch / "trx";
  write_file(shared / "save_tr1_01.dat", "level=15");
  write_file(shared / "save_tr2_01.dat", "level=16");
  write_file(shared / "save_tr3_01.dat", "level=19");
  write_file(shared / "savegame.1", "level=20");                     // names no game at all
  write_file(shared / "save_trub_01.dat", "level=20");               // an expansion's own numbering
  write_file(shared / "save_tr3_02.dat", "level=20,gameVersion=2");  // the bytes name it
  for (const char* game : {"tomb-raider-i-trx", "tomb-raider-ii-trx", "tomb-raider-iii-trx"})
    bind(game, shared);
  pass();
  const auto ids = [&](const std::string& game) {
    std::set<std::string> out;
    // Keeps the copy in a named variable, because the iterator below points into it and would
    // dangle on a temporary.
    const auto held = journal();
    if (const auto found = held.unlocked.find(game); found != held.unlocked.end())
      for (const auto& [id, unlock] : found->second) out.insert(id);
    return out;
  };
  // Level 15 from save_tr1_01.dat reaches all four goals of the first game.
  EXPECT_EQ(ids("tomb-raider-i-trx"), (std::set<std::string>{"auto-level-4", "auto-level-8",
                                                             "auto-level-12", "auto-level-15"}));
  // The goal at level 18 is out of reach for save_tr2_01.dat at 16. It comes from save_tr3_02.dat,
  // whose own version 2 outranks the game in its name.
  EXPECT_EQ(ids("tomb-raider-ii-trx"),
            (std::set<std::string>{"auto-level-4", "auto-level-8", "auto-level-12", "auto-level-16",
                                   "auto-level-18"}));
  EXPECT_EQ(ids("tomb-raider-iii-trx"),
            (std::set<std::string>{"auto-level-4", "auto-level-8", "auto-level-12", "auto-level-16",
                                   "auto-level-19"}));
  // The counts catch what the ids cannot: had savegame.1 or save_trub_01.dat been credited to the
  // first game, its set of goals would look the same, but it would count more than one file.
  EXPECT_EQ(status_of("tomb-raider-i-trx").message, "Tracking 1 readable save file.");
  EXPECT_EQ(status_of("tomb-raider-ii-trx").message, "Tracking 2 readable save files.");
}

TEST_F(ProgressCheck, ExistingUnlocksKeepTheirEvidence) {
  // The old time and digest differ from anything this pass could produce, so an overwritten record
  // would show.
  const progress::Unlock earlier{5, "ghost-json", 1, std::string(64, 'a')};
  {
    auto core = store->lock();
    (*core)->automatic_progress.journal.edit().unlocked["ghostship"]["auto-stars-1"] = earlier;
  }
  write_file(scratch / "saves" / "save_0.json", "stars=10");
  bind("ghostship", scratch / "saves");
  pass();
  const auto unlocks = journal().unlocked.at("ghostship");
  // Ten stars prove this goal again, but a recorded unlock stays as first found. The goal at 8 is
  // new and gets the pass's own time.
  EXPECT_EQ(unlocks.at("auto-stars-1"), earlier);
  EXPECT_EQ(unlocks.at("auto-stars-8").detected_at, static_cast<std::uint64_t>(NOW));
  EXPECT_EQ(unlocks.size(), 2u);
}

TEST_F(ProgressCheck, AFailedJournalSaveWarnsAndTheNextPassRecordsTheUnlock) {
  write_file(scratch / "saves" / "save_0.json", "stars=1");
  bind("ghostship", scratch / "saves");
  // Makes writes fail while reads still work, so the pass gets as far as saving its journal.
  files.fail_writes = true;
  pass();
  {
    auto core = store->lock();
    EXPECT_EQ((*core)->warning, "Could not flush local data.");
    // Unlocks that could not be saved are not kept in memory either. If they were, the next pass
    // would treat them as known and might not write them. The status is still updated, since it
    // does not depend on the save.
    EXPECT_TRUE((*core)->automatic_progress.journal->unlocked.empty());
    EXPECT_EQ((*core)->automatic_progress.status.at("ghostship").message,
              "Tracking 1 readable save file.");
  }
  EXPECT_FALSE(fs::exists(scratch / "data" / "automatic-progress-v1.json"));
  files.fail_writes = false;
  clock.set_unix_millis(NOW + 5000);
  pass();
  // The later time proves that the unlock was found anew by the second pass and not carried over
  // from the failed one.
  EXPECT_EQ(journal().unlocked.at("ghostship").at("auto-stars-1").detected_at,
            static_cast<std::uint64_t>(NOW + 5000));
}

TEST_F(ProgressCheck, AnExceptionGivesTheFlagAndCacheBackAndTheNextPassWorks) {
  write_file(scratch / "saves" / "save_0.json", "stars=1");
  write_file(scratch / "saves" / "save_1.json", "stars=2");
  bind("ghostship", scratch / "saves");
  pass();
  // The count after the first pass, in which both files were read and cached.
  const int reads = reader.calls();
  // Without this change both files would come from the cache, the replaced reader would not be
  // called and nothing would be thrown.
  fs::last_write_time(
      scratch / "saves" / "save_1.json",
      fs::last_write_time(scratch / "saves" / "save_1.json") + std::chrono::seconds(1));
  auto normal = services.reader;
  services.reader =
      [](std::string_view,
         std::span<const std::uint8_t>) -> Result<std::vector<progress::ProgressProfile>> {
    throw std::runtime_error("reader fault");
  };
  EXPECT_THROW(pass(), std::runtime_error);
  {
    auto core = store->lock();
    // The exception left the pass without poisoning the lock, so the store can still be used.
    ASSERT_TRUE(core);
    // A scanning flag left set would make later passes report already_running for good.
    EXPECT_FALSE((*core)->automatic_progress.scanning);
    // Both entries are back in the store. Had the cache been lost, the next pass would read two
    // files and the count below would be two higher instead of one.
    EXPECT_EQ((*core)->automatic_progress.save_read_cache.size(), 2u);
  }
  services.reader = normal;
  EXPECT_EQ(pass(), progress::PassOutcome::ran);
  EXPECT_EQ(reader.calls(), reads + 1);  // only the touched file is read again
  EXPECT_EQ(status_of("ghostship").message, "Tracking 2 readable save files.");
}

TEST_F(ProgressCheck, APoisonedLockEndsThePassEitherSide) {
  write_file(scratch / "saves" / "save_0.json", "stars=1");
  bind("ghostship", scratch / "saves");
  auto normal = services.reader;
  services.reader = [&](std::string_view id, std::span<const std::uint8_t> bytes) {
    // Poisons the store in the middle of a pass, between its start and the point where it would
    // store its result.
    test_support::poison(store);
    return normal(id, bytes);
  };
  // The first pass began with a sound lock, so it reports ran although it could store nothing. The
  // second meets the poisoned lock at its start and reports library_busy.
  EXPECT_EQ(pass(), progress::PassOutcome::ran);
  EXPECT_EQ(pass(), progress::PassOutcome::library_busy);
  progress::progress_check_blocking(store, services);  // returns at once
  EXPECT_FALSE(fs::exists(scratch / "data" / "automatic-progress-v1.json"));
}

TEST_F(ProgressCheck, ABindingDuringAPassDiscardsItAndTheWaitingCommandRunsItsOwn) {
  write_file(scratch / "old" / "save_0.json", "stars=1");
  write_file(scratch / "new" / "save_0.json", "stars=8");
  bind("ghostship", scratch / "old");
  // The first latch tells the test that the background pass is inside the reader, and the second
  // keeps it there until the test lets go. This fixes the order of events without relying on
  // sleeps.
  std::latch reading(1), release(1);
  auto normal = services.reader;
  std::atomic<bool> first{true};
  services.reader = [&](std::string_view id, std::span<const std::uint8_t> bytes) {
    // exchange returns true to a single caller, so later reads pass straight through. A second
    // count_down on reading would take the latch below zero, which is undefined.
    if (first.exchange(false)) {
      reading.count_down();
      release.wait();
    }
    return normal(id, bytes);
  };
  auto background = std::async(std::launch::async, [&] { return pass(); });
  reading.wait();
  // A direct call does not wait for the running pass but returns at once, unlike
  // progress_check_blocking below.
  EXPECT_EQ(pass(), progress::PassOutcome::already_running);
  {
    // The lock can be taken while the background pass is reading, so a pass does not hold it
    // during file work.
    auto core = store->lock();
    EXPECT_TRUE((*core)->automatic_progress.scanning);
    // Changes the binding under the running pass, so what that pass finds in the old folder is out
    // of date by the time it ends.
    ASSERT_TRUE(progress::set_progress_source((*core)->automatic_progress, "ghostship",
                                              scratch / "new", files));
  }
  auto command =
      std::async(std::launch::async, [&] { progress::progress_check_blocking(store, services); });
  // The command must still be waiting after 50 ms, since the background pass is held in the
  // reader. The async launch policy matters: a deferred task would report deferred here, not
  // timeout.
  EXPECT_EQ(command.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  release.count_down();
  // A pass whose results are dropped still reports ran, so the outcome alone does not say that
  // anything was stored.
  EXPECT_EQ(background.get(), progress::PassOutcome::ran);
  command.get();
  // Only the command's own pass, which saw the new folder, was stored.
  const auto s = status_of("ghostship");
  EXPECT_EQ(s.source, fs::canonical(scratch / "new"));
  // Eight stars in the new folder prove the goals at 1 and 8. The old folder's single star would
  // prove the first alone, and the digest below shows that its evidence was not kept.
  EXPECT_EQ(journal().unlocked.at("ghostship").size(), 2u);
  EXPECT_EQ(journal().unlocked.at("ghostship").at("auto-stars-1").save_sha256,
            text::sha256_hex("stars=8"));
}

}  // namespace
