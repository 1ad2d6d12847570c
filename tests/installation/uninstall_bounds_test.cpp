// The versions a game's record still names, its current one and the kept
// ones, as an uninstall finds them in a damaged or hand-edited library file:
// it takes files only from folders of the game's own and leaves every other
// one where it is, whatever the record says the folder holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "folder_contents.hpp"
#include "installation/installed_game_files.hpp"
#include "support/installation_run.hpp"

namespace {

using namespace test_support::install_run;
using test_support::files_with_bytes;

// The version as a record whose folder is `root` names it: the very same
// files, each by its path from where `root` leads.
library::InstalledVersion naming(library::InstalledVersion version, const fs::path& root) {
  const fs::path leads_to = fs::weakly_canonical(root);
  for (auto& file : version.files) {
    file.path = (fs::canonical(version.root) / file.path.view())
                    .lexically_relative(leads_to)
                    .generic_string();
  }
  version.root = root;
  return version;
}

class UninstallBounds : public test_support::Installation {
 protected:
  // Another game as the installer leaves it, with a save of its own.
  library::InstalledVersion install_other_game() {
    Job other = job(81, "0081");
    other.id = "openrct2-pc-81";
    other.game_id = "openrct2-pc";
    other.title = "OpenRCT2";
    const fs::path package = data_ / "downloads" / "other.part";
    test_support::write_zip(
        package, {zip_file("openrct2.exe", pe_bytes(64, 230)),
                  zip_file("engine.dll", "their engine"), zip_file("data/park.dat", "their park")});
    const auto installed = install(other, {package});
    EXPECT_TRUE(installed) << installed.error();
    auto core = store_->lock();
    auto version = library::find_library_entry((*core)->library, "openrct2-pc")->managed->current;
    write_file(version.root / "saves" / "park.sv6", "their progress");
    return version;
  }

  // Saves the game's record with `version` as its current version (the one
  // installed moving to the kept ones) or as a kept one.
  void name_in_record(const library::InstalledVersion& version, bool as_current) {
    auto core = store_->lock();
    library::Entries entries = (*core)->library.entries;
    auto& managed = *entries.at("shipwright").managed;
    if (as_current) {
      managed.previous.insert(managed.previous.begin(), managed.current);
      managed.current = version;
    } else {
      managed.previous.push_back(version);
    }
    ASSERT_TRUE(library::save_library_document((*core)->library, std::move(entries)));
  }
};

TEST_F(UninstallBounds, AnUninstallTakesNothingFromAVersionOutsideTheGamesOwnFolder) {
  const fs::path games = data_ / "games";
  struct Case {
    const char* what;
    bool as_current;
    // The folder the record names, from the other game's version.
    std::function<fs::path(const library::InstalledVersion&)> root;
    // A link made first, from its place to the folder it leads to.
    std::function<std::pair<fs::path, fs::path>(const library::InstalledVersion&)> link;
    // Why that folder stays as it is; none when the uninstall is refused.
    const char* fault;
  };
  const auto no_link = [](const auto&) { return std::pair<fs::path, fs::path>(); };
  const Case cases[] = {
      {"the current version is another game's version", true,
       [](const auto& other) { return other.root; }, no_link, "it lies outside the game's folder"},
      {"a kept version is another game's folder", false,
       [](const auto& other) { return other.root.parent_path(); }, no_link,
       "it lies outside the game's folder"},
      {"a kept version lies behind a link to another game's folder", false,
       [&](const auto& other) { return game_ / "moved" / other.root.filename(); },
       [&](const auto& other) { return std::pair(game_ / "moved", other.root.parent_path()); },
       "it is a link or lies behind one"},
      {"the current version is the managed library folder", true,
       [&](const auto&) { return games; }, no_link, nullptr},
      {"the current version is the data folder", true, [&](const auto&) { return data_; }, no_link,
       nullptr},
      {"a kept version is a link to another game's version", false,
       [&](const auto&) { return game_ / "release-linked"; },
       [&](const auto& other) { return std::pair(game_ / "release-linked", other.root); }, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove_all(data_);
    store_ = runtime::make_shared_store(test_support::make_test_core(data_));
    ASSERT_TRUE(install(job(71, "0071"), {package("p.part", "71")})) << c.what;
    const auto other = install_other_game();
    if (const auto [from, to] = c.link(other); !from.empty())
      fs::create_directory_symlink(to, from);
    const fs::path root = c.root(other);
    name_in_record(naming(other, root), c.as_current);
    const auto before = files_with_bytes(games);
    const auto theirs = files_with_bytes(other.root.parent_path());

    const auto uninstalled = installation::uninstall_game_files(store_, "shipwright");
    const std::string reply = uninstalled ? *uninstalled : "!" + uninstalled.error();
    EXPECT_EQ(files_with_bytes(other.root.parent_path()), theirs) << c.what;
    if (c.fault) {
      // The game's own version goes, the other folder stays, and the reply says where.
      EXPECT_EQ(reply,
                "Removed 3 unchanged engine files. Preserved saves, unknown files and 0 changed "
                "engine files in the game folders. The folder " +
                    root.string() + " stays as it is: " + c.fault + ".")
          << c.what;
      EXPECT_EQ(entry(), nullptr) << c.what;
    } else {
      // A folder that is no folder of the managed library at all refuses
      // the uninstall before anything goes.
      EXPECT_EQ(reply, "!This directory is outside the managed library.") << c.what;
      EXPECT_EQ(files_with_bytes(games), before) << c.what;
      ASSERT_NE(entry(), nullptr) << c.what;
      EXPECT_FALSE(entry()->uninstall_started) << c.what;
    }
  }
}

}  // namespace
