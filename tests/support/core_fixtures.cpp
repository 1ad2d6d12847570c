/*
 * Gives a test its own scratch folder, removed with the fixture, and a small fixed achievement
 * registry. The constructor makes the root and the outside folder but not the data folder, so a
 * test can start without one; write() creates it when needed. Two results of picture() are equal
 * only if no entry's kind, file bytes or link target differs.
 */
#include "support/core_fixtures.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

DataFolderFixture::DataFolderFixture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dorvo-core-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it gets the string's own buffer and `pattern` then holds
  // the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  data_ = root_ / "com.marrowvista.launcher.testers";
  outside_ = root_ / "outside";
  std::filesystem::create_directories(outside_);
}

DataFolderFixture::~DataFolderFixture() {
  std::error_code ec;
  // A test may have taken away rights that remove_all needs to empty the folder, so the owner's
  // are added back first. Errors, such as a data folder that was never made, go to `ec` because a
  // destructor must not throw.
  std::filesystem::permissions(data_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

void DataFolderFixture::write(std::string_view name, std::string_view text) const {
  std::filesystem::create_directories(data_);
  std::ofstream out(data_ / name, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("could not write " + std::string(name));
}

std::string DataFolderFixture::read(std::string_view name) const {
  // A missing file reads as an empty string, just like an empty one.
  std::ifstream in(data_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> DataFolderFixture::picture() const {
  std::map<std::string, std::string> entries;
  if (!std::filesystem::exists(std::filesystem::symlink_status(data_))) return entries;
  for (auto it = std::filesystem::recursive_directory_iterator(data_);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto relative = std::filesystem::relative(it->path(), data_).string();
    // Asked before is_directory(), which follows links: a link to a folder would otherwise be
    // recorded as "folder" and its target lost.
    if (it->is_symlink()) {
      entries[relative] = "link:" + std::filesystem::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      entries[relative] = "folder";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      entries[relative] = "file:" + text.str();
    }
  }
  return entries;
}

const json::Value& test_achievement_registry() {
  static const json::Value registry = json::Value::parse(R"({
    "version": 2,
    "series": [
      {"gameId": "openmw", "title": "OpenMW",
       "achievements": [
         {"id": "auto-first-save", "title": "First save", "description": "Saved once."},
         {"id": "auto-level-10", "title": "Seasoned", "description": "Reached level 10."}],
       "legacyAchievements": [{"id": "goal-1"}, {"id": "goal-2"}],
       "adapter": {"id": "openmw-esm", "version": 1, "patterns": ["*.omwsave"]}},
      {"gameId": "devilutionx", "title": "DevilutionX",
       "achievements": [{"id": "auto-x", "title": "X"}], "legacyAchievements": []}
    ]})");
  return registry;
}

}  // namespace test_support
