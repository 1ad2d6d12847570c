// The folders of versions the library keeps no more: a version a fifth
// install cuts from the kept ones and the copy a repair replaces. Whatever
// point a quit or a kill stops their removal at, the next start leaves no
// folder of the game holding a file that no record names, and what stays is
// named, told and handled by the uninstall.
#include "installation/unkept_copies.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "commands/startup_steps.hpp"
#include "core/busy_guard.hpp"
#include "core/load_steps.hpp"
#include "file_calls.hpp"
#include "folder_contents.hpp"
#include "held_removal.hpp"
#include "installation/copy_removal.hpp"
#include "installation/installed_game_files.hpp"
#include "library/library_loading.hpp"
#include "runtime/registry.hpp"
#include "support/command_calls.hpp"
#include "support/core_waits.hpp"
#include "support/installation_run.hpp"

namespace {

using namespace test_support::install_run;
using test_support::FileCall;
using test_support::FileCalls;
using test_support::files_with_bytes;

// Every entry below the folder that is not a folder, by its relative path.
std::set<std::string> entries_below(const fs::path& folder) {
  std::set<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.symlink_status().type() != fs::file_type::directory) {
      entries.insert(e.path().lexically_relative(folder).generic_string());
    }
  }
  return entries;
}

// Runs `work` in a child process; its exit status.
int in_child(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class UnkeptCopies : public test_support::Installation {
 protected:
  // Four versions, the oldest with a save and a changed setting: the next
  // install cuts it from the kept ones.
  Job four_versions() {
    for (std::uint64_t id = 71; id <= 74; ++id) {
      clock_.advance(std::chrono::milliseconds(1));
      EXPECT_TRUE(
          install(job(id, "00" + std::to_string(id)), {package("p.part", std::to_string(id))}));
    }
    const fs::path oldest = entry()->managed->previous.at(2).root;
    write_file(oldest / "saves" / "slot.sav", "keep me");
    write_file(oldest / "settings.ini", "volume=1");
    clock_.advance(std::chrono::milliseconds(1));
    package("next.part", "75");
    return job(75, "0075");
  }

  // A damaged copy with files of every kind: the next install is its repair.
  Job damaged_copy() {
    EXPECT_TRUE(install(job_, {package("a.part", "1")}));
    const fs::path damaged = entry()->managed->current.root;
    write_file(damaged / "engine.dll", "broken");
    write_file(damaged / "Engine.DLL", "mine");
    write_file(damaged / "settings.ini", "volume=9");
    write_file(damaged / "saves" / "slot.sav", "progress");
    write_file(damaged / ".lanternoak-setup.log", "prepared");
    clock_.advance(std::chrono::milliseconds(5));
    package("next.part", "1");
    return job(78, "a1b2");
  }

  Status install_next(const Job& next) {
    return install(next, {data_ / "downloads" / "next.part"});
  }

  // The Core as the next start loads it, once the steps that end loading
  // have run.
  runtime::Core load_again() {
    runtime::Core core = test_support::make_test_core(data_);
    core.notifications.path = data_ / "notifications-v1.json";
    auto loaded = library::load_library_document(data_ / "library-v1.json");
    EXPECT_TRUE(loaded) << loaded.error();
    core.library = std::move(*loaded);
    core::run_load_steps(core, STAMP);
    return core;
  }

  // The Core as the next start leaves it: loaded, then the removals its
  // start-up step finishes, here run to their end within it.
  runtime::Core start() {
    auto store = runtime::make_shared_store(load_again());
    installation::finish_cut_short_removals(store, [](std::function<void()> body) {
      body();
      return true;
    });
    auto core = store->lock();
    return **core;
  }

  library::LocalLibrary restart() { return start().library; }

  // An empty data folder and a Core that knows nothing of earlier runs.
  void begin_again() {
    fs::remove_all(data_);
    store_ = runtime::make_shared_store(test_support::make_test_core(data_));
  }

  // Saves the game's entry with `change` made, as the launcher writes it.
  void save_entry(const std::function<void(library::ManagedInstallation&)>& change) {
    auto core = store_->lock();
    library::Entries entries = (*core)->library.entries;
    change(*entries.at("shipwright").managed);
    ASSERT_TRUE(library::save_library_document((*core)->library, std::move(entries)));
  }

  // Every entry of the game folder is a folder a record names, and each
  // unkept copy has settled and names every file its folder holds.
  void expect_every_file_named(const library::LocalLibrary& library, const std::string& what) {
    const auto found = library.entries->find("shipwright");
    ASSERT_NE(found, library.entries->end()) << what;
    const auto& managed = *found->second.managed;
    std::set<fs::path> roots{managed.current.root};
    for (const auto& version : managed.previous) roots.insert(version.root);
    for (const auto& copy : managed.unkept) {
      roots.insert(copy.root);
      EXPECT_FALSE(copy.removing) << what << ": " << copy.root;
      ASSERT_TRUE(fs::exists(copy.root)) << what << ": a record names a folder that is gone";
      // Its manifest files by their record, the others counted.
      const auto below = entries_below(copy.root);
      for (const auto& file : copy.files) {
        EXPECT_TRUE(below.contains(std::string(file.path.view()))) << what << ": " << file.path;
      }
      EXPECT_TRUE(copy.kept.empty()) << what;
      EXPECT_EQ(below.size(), copy.files.size() + copy.kept_count) << what << ": " << copy.root;
    }
    for (const auto& e : fs::directory_iterator(game_)) {
      EXPECT_TRUE(roots.contains(e.path())) << what << ": " << e.path() << " is named by no record";
    }
  }
};

TEST_F(UnkeptCopies, AKillAtAnyStepOfTheRemovalLeavesNoFileUnnamedAfterTheNextStart) {
  struct Case {
    const char* what;
    std::function<Job()> set_up;
    std::size_t kept;  // files the settled copy names
  };
  const Case cases[] = {
      {"a fifth version cuts the oldest", [this] { return four_versions(); }, 2},
      {"a repair replaces a damaged copy", [this] { return damaged_copy(); }, 3},
  };
  for (const auto& c : cases) {
    fs::remove_all(data_);
    const Job next = c.set_up();
    const fs::path before = scratch_ / "before";
    fs::remove_all(before);
    fs::copy(data_, before, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto put_back = [&] {
      fs::remove_all(data_);
      fs::copy(before, data_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    };

    // The whole run once, to learn its calls from the activation on.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_EQ(
        in_child([&] {
          FileCalls recorder(data_);
          if (!install_next(next)) return 1;
          const auto calls = recorder.calls();
          const auto activation = std::ranges::find_if(calls, [](const FileCall& call) {
            return call.call == "rename" && call.path.filename().string().starts_with("release-");
          });
          const std::size_t counts[2] = {std::size_t(activation - calls.begin()), calls.size()};
          return ::write(pipe_fds[1], counts, sizeof counts) == sizeof counts ? 0 : 1;
        }),
        0)
        << c.what;
    std::size_t counts[2] = {};
    ASSERT_EQ(::read(pipe_fds[0], counts, sizeof counts), ssize_t(sizeof counts));
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    const auto [activation, total] = counts;
    ASSERT_LT(activation, total) << c.what;

    for (std::size_t made = activation; made < total; ++made) {
      put_back();
      const std::string what = std::string(c.what) + ", ended after call " + std::to_string(made);
      EXPECT_EQ(in_child([&] {
                  FileCalls recorder(data_);
                  recorder.end_process_after(made);
                  return install_next(next) ? 0 : 1;
                }),
                test_support::ENDED_BY_FILE_CALLS)
          << what;
      expect_every_file_named(restart(), what);
    }
    // Run to its end, the copy keeps exactly what may be the user's.
    put_back();
    ASSERT_EQ(in_child([&] { return install_next(next) ? 0 : 1; }), 0) << c.what;
    const auto settled = restart().entries->at("shipwright").managed->unkept;
    ASSERT_EQ(settled.size(), 1u) << c.what;
    EXPECT_EQ(library::kept_file_count(settled[0]), c.kept) << c.what;
  }
}

// Until the removal is recorded what would touch the copy waits; what
// reaches only the current version goes on beside it.
TEST_F(UnkeptCopies, TheGameStaysBusyUntilTheRemovalIsRecorded) {
  const Job next = four_versions();
  const fs::path games = fs::weakly_canonical(data_ / "games");
  std::string while_removing;
  std::string current_while_removing;
  {
    FileCalls recorder(data_);
    recorder.fail_when([&](const FileCall& call) {
      if (call.call == "syncfs" && call.path == games) {
        auto core = store_->lock();
        const Status idle = core::ensure_game_idle(**core, "shipwright");
        while_removing = idle ? "idle" : idle.error();
        const Status current = core::ensure_current_version_idle(**core, "shipwright");
        current_while_removing = current ? "idle" : current.error();
      }
      return false;
    });
    ASSERT_TRUE(install_next(next));
  }
  EXPECT_EQ(while_removing, "Wait for the files of this game's replaced version to be removed.");
  EXPECT_EQ(current_while_removing, "idle");
  auto core = store_->lock();
  EXPECT_TRUE(core::ensure_game_idle(**core, "shipwright"));
}

// A start that finds a removal cut short serves before it finishes it: the
// Core loads with the copy whole, and the first requests are answered while
// the start-up step's removal is held at its flush.
TEST_F(UnkeptCopies, AStartAnswersItsFirstRequestsBeforeTheRemovalItFinishesEnds) {
  // A run whose removal never began, as a kill just after the record leaves it.
  services_.start_removal = [](std::function<void()>) { return true; };
  ASSERT_TRUE(install_next(four_versions()));
  const library::UnkeptCopy copy = entry()->managed->unkept.at(0);
  ASSERT_TRUE(copy.removing);
  const auto whole = entries_below(copy.root);

  auto store = runtime::make_shared_store(load_again());
  ASSERT_EQ(entries_below(copy.root), whole) << "loading leaves the removal to the start";
  commands::Application application({});
  application.states().put(commands::STORE_STATE, store);
  FileCalls recorder(data_);
  test_support::HeldRemoval held(recorder, data_ / "games");
  commands::StartupContext start{application, store, data_, {}, {}};
  const auto& steps = runtime::Registry::process().entries<commands::StartupSteps>();
  const auto step = std::ranges::find(steps, commands::STEP_CUT_SHORT_REMOVALS,
                                      &commands::Ordered<commands::StartupStep>::order);
  ASSERT_NE(step, steps.end());
  ASSERT_TRUE(step->step(start));
  ASSERT_TRUE(held.wait_reached());

  EXPECT_EQ(test_support::call_command(application, "verify_game", R"({"gameId":"shipwright"})"),
            R"({"checked":3,"healthy":3,"missing":[],"changed":[]})");
  EXPECT_EQ(test_support::call_command(application, "uninstall_game", R"({"gameId":"shipwright"})"),
            "!Wait for the files of this game's replaced version to be removed.");
  EXPECT_TRUE(held.holding());
  held.release();
  ASSERT_TRUE(test_support::wait_for_removals(store));
  auto core = store->lock();
  const auto& settled =
      library::find_library_entry((*core)->library, "shipwright")->managed->unkept;
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_FALSE(settled[0].removing);
  EXPECT_EQ(library::kept_file_count(settled[0]), 2u);
}

TEST_F(UnkeptCopies, AnUninstallHandlesWhatTheCopiesKeepUnderItsRules) {
  ASSERT_TRUE(install_next(four_versions()));
  const fs::path oldest = entry()->managed->unkept.at(0).root;
  // Four versions of three unchanged files each; the oldest folder's
  // changed setting is counted as kept, its save stays.
  EXPECT_EQ(installation::uninstall_game_files(store_, "shipwright").value(),
            "Removed 12 unchanged engine files. Preserved saves, unknown files and 1 changed "
            "engine files in the game folders.");
  EXPECT_EQ(read(oldest / "settings.ini"), "volume=1");
  EXPECT_EQ(read(oldest / "saves" / "slot.sav"), "keep me");
  EXPECT_EQ(entry(), nullptr);
}

// A damaged or hand-edited record of a copy to remove: the next start sets
// it aside, says so, and removes nothing, whatever the folder it names holds.
TEST_F(UnkeptCopies, AStartRemovesNothingARecordNamesOutsideTheCopiesItMayTake) {
  const fs::path other = data_ / "games" / "othergame" / "release-9-1";
  const fs::path old_copy = game_ / "release-70-1";
  struct Case {
    const char* what;
    std::function<fs::path(const library::ManagedInstallation&)> root;
    std::function<std::optional<fs::path>(const library::ManagedInstallation&)> carried_to;
    const char* fault;
  };
  const auto none = [](const auto&) { return std::optional<fs::path>(); };
  const Case cases[] = {
      {"another game's folder", [&](const auto&) { return other.parent_path(); },
       [&](const auto&) { return std::optional(other.parent_path()); },
       "it lies outside the game's folder"},
      {"the game folder", [&](const auto&) { return game_; },
       [&](const auto&) { return std::optional(game_); }, "it lies outside the game's folder"},
      {"the current version", [](const auto& m) { return m.current.root; },
       [](const auto& m) { return std::optional(m.current.root); },
       "it is a version the library keeps, or holds one or lies in one"},
      {"a kept version", [](const auto& m) { return m.previous.at(0).root; }, none,
       "it is a version the library keeps, or holds one or lies in one"},
      {"a folder in the current version", [](const auto& m) { return m.current.root / "saves"; },
       [](const auto& m) { return std::optional(m.current.root / "saves"); },
       "it is a version the library keeps, or holds one or lies in one"},
      {"carried into another game's folder", [&](const auto&) { return old_copy; },
       [&](const auto&) { return std::optional(other); },
       "the version its files were carried into is none the library keeps"},
      {"carried into the game folder", [&](const auto&) { return old_copy; },
       [&](const auto&) { return std::optional(game_); },
       "the version its files were carried into is none the library keeps"},
      {"behind a link to another game's folder",
       [&](const auto&) { return game_ / "moved" / "release-9-1"; },
       [&](const auto&) { return std::optional(game_ / "moved" / "release-9-1"); },
       "it is a link or lies behind one"},
  };
  for (const auto& c : cases) {
    begin_again();
    ASSERT_TRUE(install(job(71, "0071"), {package("p.part", "71")})) << c.what;
    clock_.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(install(job(72, "0072"), {package("p.part", "72")})) << c.what;
    const library::ManagedInstallation managed = *entry()->managed;
    write_file(managed.current.root / "saves" / "slot.sav", "progress");
    write_file(managed.previous.at(0).root / "saves" / "slot.sav", "older progress");
    write_file(old_copy / "saves" / "slot.sav", "their progress");
    for (const auto& [name, bytes] : {std::pair{"soh.exe", pe_bytes(64, 202)},
                                      {"engine.dll", std::string("their engine")},
                                      {"saves/slot.sav", std::string("their progress")}}) {
      write_file(other / name, bytes);
    }
    fs::create_directory_symlink(other.parent_path(), game_ / "moved");
    const library::UnkeptCopy damaged{
        c.root(managed), "v9.70", c.carried_to(managed), true, managed.previous.at(0).files, {}};
    save_entry([&](library::ManagedInstallation& m) { m.unkept = {damaged}; });
    const auto before = files_with_bytes(data_ / "games");

    const runtime::Core core = start();
    EXPECT_EQ(files_with_bytes(data_ / "games"), before) << c.what;
    EXPECT_EQ(*core.warning, "Nothing was removed from " + damaged.root.string() +
                                 ", which the library names as a copy to remove: " + c.fault + ".")
        << c.what;
    EXPECT_EQ(core.library.entries->at("shipwright").managed->unkept,
              std::vector<library::UnkeptCopy>{damaged})
        << c.what;
  }
}

TEST_F(UnkeptCopies, AnUninstallLeavesACopyThatIsNotOfTheGamesFolderWhereItIs) {
  struct Case {
    const char* what;
    bool linked;  // moved to another disk and linked back, or recorded there
    const char* fault;
  };
  const Case cases[] = {
      {"a link to another disk", true, "it is a link or lies behind one"},
      {"outside the library", false, "it lies outside the game's folder"},
  };
  for (const auto& c : cases) {
    begin_again();
    fs::remove_all(scratch_ / "other-disk");
    ASSERT_TRUE(install_next(four_versions())) << c.what;
    const fs::path oldest = entry()->managed->unkept.at(0).root;
    const fs::path moved = scratch_ / "other-disk" / oldest.filename();
    fs::create_directories(moved.parent_path());
    fs::rename(oldest, moved);
    if (c.linked) {
      fs::create_directory_symlink(moved, oldest);
    } else {
      save_entry([&](library::ManagedInstallation& m) { m.unkept.at(0).root = moved; });
    }
    const fs::path left = c.linked ? oldest : moved;
    const auto before = files_with_bytes(moved);

    EXPECT_EQ(installation::uninstall_game_files(store_, "shipwright").value_or("failed"),
              "Removed 12 unchanged engine files. Preserved saves, unknown files and 0 changed "
              "engine files in the game folders. The folder " +
                  left.string() + " stays as it is: " + c.fault + ".")
        << c.what;
    EXPECT_EQ(entry(), nullptr) << c.what;
    EXPECT_EQ(files_with_bytes(moved), before) << c.what;
    EXPECT_EQ(fs::is_symlink(oldest), c.linked) << c.what;
    // The game's folder goes with the rest when nothing of it is left.
    EXPECT_EQ(fs::exists(game_), c.linked) << c.what;
  }
}

// What a start finds of a settled copy is what its record says: files
// deleted by hand are no longer counted, a folder gone is no longer named.
TEST_F(UnkeptCopies, EachStartCountsWhatASettledCopyStillHolds) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::optional<std::uint64_t> kept;  // none: no longer named, and its folder gone
  };
  const Case cases[] = {
      {"as it was", [](const fs::path&) {}, 2},
      {"its save deleted", [](const fs::path& root) { fs::remove(root / "saves" / "slot.sav"); },
       1},
      {"a file added", [](const fs::path& root) { write_file(root / "notes.txt", "n"); }, 3},
      {"written with the names of its files",
       [this](const fs::path&) {
         save_entry([](library::ManagedInstallation& m) {
           m.unkept.at(0).kept = {"saves/slot.sav"};
           m.unkept.at(0).kept_count = 0;
         });
       },
       2},
      {"every file deleted",
       [](const fs::path& root) {
         fs::remove(root / "saves" / "slot.sav");
         fs::remove(root / "settings.ini");
       },
       std::nullopt},
      {"its folder deleted", [](const fs::path& root) { fs::remove_all(root); }, std::nullopt},
  };
  for (const auto& c : cases) {
    begin_again();
    ASSERT_TRUE(install_next(four_versions())) << c.what;
    const fs::path root = entry()->managed->unkept.at(0).root;
    c.change(root);
    for (int start = 0; start < 2; ++start) {
      const auto library = restart();
      const auto& copies = library.entries->at("shipwright").managed->unkept;
      if (c.kept) {
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(library::kept_file_count(copies[0]), *c.kept) << c.what;
        EXPECT_TRUE(copies[0].kept.empty()) << c.what;
      } else {
        EXPECT_TRUE(copies.empty()) << c.what;
      }
      EXPECT_EQ(fs::exists(root), c.kept.has_value()) << c.what;
      expect_every_file_named(library, c.what);
    }
  }
}

// A game that writes caches into its folder leaves thousands of files in a
// copy no longer kept; its record counts them, and no save writes them out.
TEST_F(UnkeptCopies, ASettledCopyCountsTheFilesItKeepsWithoutNamingThem) {
  const Job next = four_versions();
  const fs::path oldest = entry()->managed->previous.at(2).root;
  for (int i = 0; i < 300; ++i) {
    write_file(oldest / "cache" / ("shader-" + std::to_string(i) + ".bin"), "c");
  }
  ASSERT_TRUE(install_next(next));
  EXPECT_EQ(library::kept_file_count(entry()->managed->unkept.at(0)), 302u);
  EXPECT_EQ(read(data_ / "library-v1.json").find("shader-"), std::string::npos);
  expect_every_file_named(restart(), "after a start");
}

}  // namespace
