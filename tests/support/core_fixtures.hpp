#pragma once
// Data folders for start-up tests: a scratch folder that documents are
// written into by name, a picture of everything in it (to show that a
// refused start changed nothing), and a small achievement registry.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace test_support {

class DataFolderFixture {
 public:
  DataFolderFixture();
  ~DataFolderFixture();
  DataFolderFixture(const DataFolderFixture&) = delete;
  DataFolderFixture& operator=(const DataFolderFixture&) = delete;

  // The data folder itself (not created until a test or the loader does).
  const std::filesystem::path& path() const { return data_; }
  std::filesystem::path operator/(std::string_view name) const { return data_ / name; }
  // A place beside the data folder for link targets.
  const std::filesystem::path& outside() const { return outside_; }

  void write(std::string_view name, std::string_view text) const;
  std::string read(std::string_view name) const;

  // Every entry under the data folder: relative path → "file:<bytes>",
  // "folder" or "link:<target>".
  std::map<std::string, std::string> picture() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path data_;
  std::filesystem::path outside_;
};

// A registry with two series: "openmw" (adapter "openmw-esm" version 1,
// automatic achievements "auto-first-save" and "auto-level-10", legacy
// achievements "goal-1" and "goal-2") and "devilutionx" (no adapter).
const json::Value& test_achievement_registry();

}  // namespace test_support
