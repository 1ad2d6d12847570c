/*
 * Runs the update folder's storage against real files: settings, the staged record and its
 * package, plus the pending names that writes pass through. Most tests plant files in an
 * UpdateWorld, then save, load or reopen, and compare both the returned error and what is left on
 * disk. Writes go to a pending name and then replace the target, so many cases put links, folders
 * or leftovers at either name. The later tests follow a staged update through its load, from the
 * record's size limit to the signature.
 */
#include "launcher_updates/update_storage.hpp"

#include <gtest/gtest.h>

#include "launcher_updates/staged_update.hpp"
#include "support/command_calls.hpp"
#include "support/launch_fixtures.hpp"
#include "support/launcher_update_fixtures.hpp"
#include "support/recording_file_system.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::UpdateWorld;

// Builds a second state over the same folder, as a new start of the launcher would. Creating it
// also clears leftover pending files, so some tests call this only for that effect and drop the
// result.
std::shared_ptr<launcher_updates::LauncherUpdates> reopen(const UpdateWorld& world) {
  return launcher_updates::create_launcher_updates(
      world.folder(), "0.15.11", [] { return launcher_updates::RestartBlockers{}; });
}

// `automatic` false padded with spaces to `size` bytes.
std::string options_of_size(std::size_t size) {
  // The spaces go in just after the opening brace, where JSON ignores them, so only the length
  // changes. The bare text is 19 bytes: a size of 1,024 inserts 1,005 spaces. A size below 19
  // would wrap the unsigned subtraction.
  std::string text = R"({"automatic":false})";
  text.insert(1, size - text.size(), ' ');
  return text;
}

// Settings of up to 1,024 bytes are read; one byte more gives the default, true, although the text
// says false. A link gives the default too, even though its target holds a valid false, so the
// setting is not taken through links.
TEST(UpdateSettings, WhatTheSettingsFileGives) {
  const struct {
    const char* name;
    std::function<void(const UpdateWorld&)> make;
    bool automatic;
  } cases[] = {
      {"missing", [](const UpdateWorld&) {}, true},
      {"1,024 bytes", [](const UpdateWorld& w) { w.write("settings.json", options_of_size(1024)); },
       false},
      {"1,025 bytes", [](const UpdateWorld& w) { w.write("settings.json", options_of_size(1025)); },
       true},
      {"a folder",
       [](const UpdateWorld& w) { fs::create_directories(w.folder() / "settings.json"); }, true},
      {"a link",
       [](const UpdateWorld& w) {
         w.write("real.json", R"({"automatic":false})");
         fs::create_symlink(w.folder() / "real.json", w.folder() / "settings.json");
       },
       true},
      {"a text value",
       [](const UpdateWorld& w) { w.write("settings.json", R"({"automatic":"false"})"); }, true},
      {"an unknown key",
       [](const UpdateWorld& w) { w.write("settings.json", R"({"automatic":false,"x":1})"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    // The case's file is planted before reopen, so the state whose status is read was created with
    // that file already in place.
    c.make(world);
    EXPECT_EQ(launcher_updates::read_update_status(*reopen(world))->automatic, c.automatic);
  }
}

TEST(UpdateSettings, SavingWritesTheOneMemberAndMovesTheGeneration) {
  UpdateWorld world;
  world.write("settings.json.pending", "left by a crash");
  // Saves through the command, with a stale pending file in the way. The save has to show in four
  // places: the file, the live status, the generation counter and a state opened afresh.
  EXPECT_EQ(test_support::call_command(world.app, "launcher_update_preferences",
                                       R"({"automatic":false})"),
            "null");
  EXPECT_EQ(world.read("settings.json"), R"({"automatic":false})");
  EXPECT_FALSE(world.exists("settings.json.pending"));
  EXPECT_FALSE(world.status().automatic);
  EXPECT_EQ(world.updates->settings_generation.load(), 1u);
  EXPECT_FALSE(launcher_updates::read_update_status(*reopen(world))->automatic);
  // The same value again still counts as a change.
  ASSERT_TRUE(launcher_updates::save_launcher_update_options(*world.updates, false));
  // The counter counts saves, not differences: it goes from 1 to 2 although the value was already
  // false.
  EXPECT_EQ(world.updates->settings_generation.load(), 2u);
}

// What stands at the pending name is the storage's own to clear: a save goes
// through it, and what it leads to or shares stays as it was.
TEST(UpdateSettings, ASaveClearsWhatStandsAtThePendingName) {
  const struct {
    const char* name;
    std::function<void(const UpdateWorld&)> plant;
  } cases[] = {
      {"an empty folder",
       [](const UpdateWorld& w) { fs::create_directories(w.folder() / "settings.json.pending"); }},
      {"a link",
       [](const UpdateWorld& w) {
         fs::create_symlink(w.scratch / "outside", w.folder() / "settings.json.pending");
       }},
      {"a file another name shares",
       [](const UpdateWorld& w) {
         // Both names now lead to the same bytes, so writing into the pending file in place would
         // change the outside file too. The pending name has to be removed before the new text is
         // written.
         fs::create_hard_link(w.scratch / "outside", w.folder() / "settings.json.pending");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    fs::create_directories(world.folder());
    test_support::write_file(world.scratch / "outside", "untouched");
    c.plant(world);
    ASSERT_TRUE(launcher_updates::save_launcher_update_options(*world.updates, false));
    EXPECT_EQ(world.read("settings.json"), R"({"automatic":false})");
    // symlink_status looks at the name itself without following it, so a link left behind would be
    // noticed even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(world.folder() / "settings.json.pending")));
    EXPECT_EQ(test_support::read_file(world.scratch / "outside"), "untouched");
  }
}

// Each refusal has to leave the live state alone as well as return its error. The cases cover the
// pending name, the target and the update folder itself. Unlike an empty folder at the pending
// name, one that holds something is not cleared, and the error names its path so that the user can
// move it.
TEST(UpdateSettings, RefusedWritesChangeNothing) {
  const auto in_the_way = [](const UpdateWorld& w, std::string_view failure, const char* name) {
    return std::string(failure) + " Something is in the way at " + (w.folder() / name).string() +
           "; move it elsewhere.";
  };
  const struct {
    const char* name;
    std::function<void(const UpdateWorld&)> make;
    std::function<std::string(const UpdateWorld&)> error;
  } cases[] = {
      {"a folder that holds something at the pending name",
       [](const UpdateWorld& w) {
         fs::create_directories(w.folder() / "settings.json.pending" / "held");
       },
       [&](const UpdateWorld& w) {
         return in_the_way(w, "Invalid update storage file.", "settings.json.pending");
       }},
      {"target folder",
       [](const UpdateWorld& w) { fs::create_directories(w.folder() / "settings.json"); },
       [&](const UpdateWorld& w) {
         return in_the_way(w, "Invalid update storage file.", "settings.json");
       }},
      {"target link",
       [](const UpdateWorld& w) {
         w.write("elsewhere", "x");
         fs::create_symlink(w.folder() / "elsewhere", w.folder() / "settings.json");
       },
       [&](const UpdateWorld& w) {
         return in_the_way(w, "Update storage must not contain links.", "settings.json");
       }},
      {"linked folder",
       [](const UpdateWorld& w) {
         fs::create_directories(w.scratch / "real-folder");
         fs::create_directories(w.folder().parent_path());
         fs::create_directory_symlink(w.scratch / "real-folder", w.folder());
       },
       [](const UpdateWorld&) { return std::string("Update storage must not be a link."); }},
      {"file as folder",
       [](const UpdateWorld& w) { test_support::write_file(w.folder(), "not a folder"); },
       [](const UpdateWorld&) { return std::string("Could not create update storage."); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    // Only the parent is made here, so that a case can put a link or a plain file where the update
    // folder would go.
    fs::create_directories(world.folder().parent_path());
    c.make(world);
    EXPECT_EQ(launcher_updates::save_launcher_update_options(*world.updates, false).error(),
              c.error(world));
    // The status and the counter move only with a successful write; otherwise the running launcher
    // would disagree with what the next start reads.
    EXPECT_TRUE(world.status().automatic);
    EXPECT_EQ(world.updates->settings_generation.load(), 0u);
  }
  // The same link check holds for the storage write called directly, with another file name. The
  // linked folder stays empty, so the refusal comes before even a pending file is created through
  // the link.
  UpdateWorld world;
  fs::create_directories(world.scratch / "real-folder");
  fs::create_directories(world.folder().parent_path());
  fs::create_directory_symlink(world.scratch / "real-folder", world.folder());
  EXPECT_EQ(launcher_updates::write_update_storage_file(world.folder(), "package.exe", "x").error(),
            "Update storage must not be a link.");
  EXPECT_TRUE(fs::is_empty(world.scratch / "real-folder"));
}

// A start takes away what writes killed part-way left at the three pending
// names, a link as itself, an empty folder; a folder that holds anything
// stays for the next write to name, and the files themselves stay.
TEST(UpdateStorage, AStartTakesAwayThePendingFilesKilledWritesLeft) {
  UpdateWorld world;
  for (const char* name : {"settings.json", "staged.json", "package.exe", "settings.json.pending",
                           "package.exe.pending"})
    world.write(name, "x");
  test_support::write_file(world.scratch / "outside", "kept");
  // The sweep must remove this link and not the file it leads to, which is why the outside text is
  // read back afterwards.
  fs::create_symlink(world.scratch / "outside", world.folder() / "staged.json.pending");
  reopen(world);
  for (const char* name : {"settings.json.pending", "staged.json.pending", "package.exe.pending"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(world.folder() / name))) << name;
  for (const char* name : {"settings.json", "staged.json", "package.exe"})
    EXPECT_TRUE(world.exists(name)) << name;
  EXPECT_EQ(test_support::read_file(world.scratch / "outside"), "kept");

  // The second start meets two folders at pending names: the one with something inside stays, the
  // empty one goes. Creating the state does not fail over the one it cannot clear.
  fs::create_directories(world.folder() / "package.exe.pending" / "inside");
  fs::create_directories(world.folder() / "staged.json.pending");
  reopen(world);
  EXPECT_TRUE(fs::is_directory(world.folder() / "package.exe.pending" / "inside"));
  EXPECT_FALSE(fs::exists(world.folder() / "staged.json.pending"));

  // Nothing is swept through an update folder that is a link.
  UpdateWorld linked;
  test_support::write_file(linked.scratch / "real-folder" / "settings.json.pending", "x");
  fs::create_directories(linked.folder().parent_path());
  fs::create_directory_symlink(linked.scratch / "real-folder", linked.folder());
  reopen(linked);
  EXPECT_TRUE(fs::exists(linked.scratch / "real-folder" / "settings.json.pending"));
}

// The update folder made by its first write is flushed into the data folder
// before the file's own steps.
TEST(UpdateStorage, TheFolderIsFlushedIntoItsParentWhenMade) {
  UpdateWorld world;
  // The data folder is made beforehand, so the recorded steps hold one folder creation, that of
  // the update folder.
  fs::create_directories(world.folder().parent_path());
  test_support::RecordingFileSystem recording;
  const auto folder = world.folder().string();
  ASSERT_TRUE(launcher_updates::write_update_storage_file(world.folder(), "settings.json",
                                                          R"({"automatic":false})", recording));
  // A new folder's entry lives in its parent, so the parent is flushed before anything is written
  // inside. Without that, a power cut could lose the folder together with a file already reported
  // as saved.
  const std::vector<std::string> steps = {
      "create " + folder, "flush " + world.folder().parent_path().string(),
      "write " + folder + "/settings.json.pending", "replace " + folder + "/settings.json"};
  EXPECT_EQ(recording.events, steps);

  recording.events.clear();
  ASSERT_TRUE(launcher_updates::write_update_storage_file(world.folder(), "settings.json",
                                                          R"({"automatic":true})", recording));
  // The folder now exists, so the second write begins with the pending file, with no creation or
  // parent flush before it.
  EXPECT_EQ(recording.events[0], "write " + folder + "/settings.json.pending");
}

TEST(StagedFiles, RemovalTakesTheFourAndKeepsTheSettings) {
  UpdateWorld world;
  for (const char* name : {"settings.json", "staged.json", "package.exe", "package.exe.pending"})
    world.write(name, "x");
  // staged.json.pending was never created here, so the success also shows that a missing file is
  // no error.
  ASSERT_TRUE(launcher_updates::remove_staged_update_files(world.folder()));
  EXPECT_TRUE(world.exists("settings.json"));
  for (const char* name :
       {"staged.json", "package.exe", "package.exe.pending", "staged.json.pending"})
    EXPECT_FALSE(world.exists(name)) << name;
  // Even an empty folder is refused at package.exe, whereas at a pending name it would be cleared.
  // The record is removed first, so stopping here leaves no record that describes a package which
  // may be gone.
  fs::create_directories(world.folder() / "package.exe");
  world.write("staged.json", "x");
  EXPECT_EQ(launcher_updates::remove_staged_update_files(world.folder()).error(),
            "Invalid update storage file. Something is in the way at " +
                (world.folder() / "package.exe").string() + "; move it elsewhere.");
  EXPECT_FALSE(world.exists("staged.json"));  // removed before the folder was met
}

// --------------------------------------------------------------- staged update

const std::string PACKAGE =
    "\x7f"
    "ELF package bytes";

// Joins the record by hand so that a case can give a size or digest that does not match the
// package. The manifest goes in as raw JSON, and nothing is escaped.
std::string staged_json(std::string_view manifest, std::string_view sha, std::uint64_t size) {
  return R"({"manifest":)" + std::string(manifest) + R"(,"sha256":")" + std::string(sha) +
         R"(","size":)" + std::to_string(size) + "}";
}

TEST(StagedUpdate, LoadsAVerifiedPackage) {
  UpdateWorld world;
  world.stage("0.15.12", PACKAGE);
  auto loaded = launcher_updates::load_staged_update(world.folder(),
                                                     launcher_updates::updater_source(world.app));
  ASSERT_TRUE(loaded) << loaded.error();
  // The outer result tells failure from success; the inner value is empty when there is nothing to
  // install. Both need checking before the update is read.
  ASSERT_TRUE(*loaded);
  EXPECT_EQ((*loaded)->update.version_text, "0.15.12");
  EXPECT_EQ((*loaded)->package, PACKAGE);
}

// Each case spoils one thing and leaves what is checked before it valid, so the error shows which
// step refused. With the 18-byte package, a recorded size of 67,108,864 passes the bound and then
// fails as incomplete, while 67,108,865 is already refused by the bound.
TEST(StagedUpdate, EachStepOfTheLoad) {
  const std::string signature =
      UpdateWorld::keys().sign(PACKAGE, test_support::trusted_comment_for("0.15.12"));
  const std::string manifest = test_support::manifest_text("0.15.12", signature);
  const std::string sha = text::sha256_hex(PACKAGE);
  std::string upper = sha;
  // The digest is compared as text, so the upper-case form of the right digest is refused as a
  // changed package. The cast to unsigned char is needed because toupper is undefined for negative
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string changed = PACKAGE;
  // Flipping the lowest bit turns the final 's' into 'r' and keeps the length, so the size check
  // passes and the digest has to catch it.
  changed.back() ^= 1;
  // The package address with one letter of its path in upper case.
  std::string other_address = manifest;
  // The searched text has 11 characters, so an offset of 10 lands on its final 'l'. The address
  // comparison therefore has to be case-sensitive in the path.
  other_address[other_address.find("/releases/l") + 10] = 'L';
  // Signed with the same key, but over the changed bytes. Size and digest are those of the real
  // package, so only the signature check can refuse it.
  const std::string other_key = test_support::manifest_text(
      "0.15.12", UpdateWorld::keys().sign(changed, test_support::trusted_comment_for("0.15.12")));
  const auto padded = [&](std::size_t size) {
    std::string text = staged_json(manifest, sha, PACKAGE.size());
    // Spaces after the brace leave the record's meaning alone, so the two padded cases differ only
    // in length: 65,536 bytes load, one more is refused.
    text.insert(1, size - text.size(), ' ');
    return text;
  };
  const struct {
    const char* name;
    std::string staged;
    std::string package;
    const char* error;  // none: the load succeeds
  } cases[] = {
      {"size 0", staged_json(manifest, sha, 0), PACKAGE,
       "The saved update has an invalid size. Check again to replace it."},
      {"size 67,108,865", staged_json(manifest, sha, 67'108'865), PACKAGE,
       "The saved update has an invalid size. Check again to replace it."},
      {"size 67,108,864", staged_json(manifest, sha, 67'108'864), PACKAGE,
       "The saved update is incomplete. Check again."},
      {"one byte short", staged_json(manifest, sha, PACKAGE.size() + 1), PACKAGE,
       "The saved update is incomplete. Check again."},
      {"one byte changed", staged_json(manifest, sha, PACKAGE.size()), changed,
       "The saved update changed. Check again to replace it."},
      {"upper-case digest", staged_json(manifest, upper, PACKAGE.size()), PACKAGE,
       "The saved update changed. Check again to replace it."},
      {"65,536 bytes", padded(65'536), PACKAGE, nullptr},
      {"65,537 bytes", padded(65'537), PACKAGE, "The local data file exceeds its size limit."},
      {"not a record", R"({"manifest":{}})", PACKAGE,
       "Local data could not be read. Keep a copy before repairing it."},
      {"invalid manifest", staged_json(R"({"version":"next"})", sha, PACKAGE.size()), PACKAGE,
       "The saved release information is invalid."},
      {"another address", staged_json(other_address, sha, PACKAGE.size()), PACKAGE,
       "The tester release feed contains an unexpected package. The update was not installed."},
      {"missing package", staged_json(manifest, sha, PACKAGE.size()), "",
       "The saved update is missing. Check again."},
      {"signed for other bytes", staged_json(other_key, sha, PACKAGE.size()), PACKAGE,
       "The saved update did not pass signature verification. Check again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    world.write("staged.json", c.staged);
    // An empty package text stands for no file at all, which is how the missing package case is
    // made.
    if (!c.package.empty()) world.write("package.exe", c.package);
    auto loaded = launcher_updates::load_staged_update(world.folder(),
                                                       launcher_updates::updater_source(world.app));
    if (c.error) {
      EXPECT_EQ(loaded.error(), c.error);
    } else {
      ASSERT_TRUE(loaded) << loaded.error();
      EXPECT_TRUE(*loaded);
    }
    EXPECT_TRUE(world.exists("staged.json"));  // a failed load removes nothing
  }
}

TEST(StagedUpdate, NothingStagedOrNoLongerNewer) {
  UpdateWorld world;
  const auto source = launcher_updates::updater_source(world.app);
  // value() requires success, so this tells "nothing staged" apart from a failed load. Asking must
  // not create the update folder either.
  EXPECT_FALSE(launcher_updates::load_staged_update(world.folder(), source).value());
  EXPECT_FALSE(fs::exists(world.folder()));
  // The staged version equals the running one, so it is not newer. The load then succeeds with
  // nothing and clears the staged files and both pending names, but keeps the settings.
  world.stage("0.15.11", PACKAGE);
  world.write("package.exe.pending", "x");
  world.write("staged.json.pending", "x");
  world.write("settings.json", R"({"automatic":true})");
  EXPECT_FALSE(launcher_updates::load_staged_update(world.folder(), source).value());
  for (const char* name :
       {"staged.json", "package.exe", "package.exe.pending", "staged.json.pending"})
    EXPECT_FALSE(world.exists(name)) << name;
  EXPECT_TRUE(world.exists("settings.json"));
}

TEST(StagedUpdate, AnUpdaterThatCannotBeBuilt) {
  UpdateWorld world;
  world.stage("0.15.12", PACKAGE);
  // The staged files are valid and newer, so the error can come only from building the updater.
  // The flag has to be set before updater_source and the load are called.
  world.installer.executable_known = false;
  EXPECT_EQ(launcher_updates::load_staged_update(world.folder(),
                                                 launcher_updates::updater_source(world.app))
                .error(),
            "The tester updater is unavailable.");
}

}  // namespace
