#pragma once
// What one installation run made in its staging folder, so that a run that
// fails or stops can take exactly that away again: its own files and
// folders, newest first, never anything it found there, never through a
// link. A folder that still holds something else stays.
#include <filesystem>
#include <vector>

namespace downloads {

class StagingLedger {
 public:
  explicit StagingLedger(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // `path` is the root itself or lies below it.
  void note_folder(const std::filesystem::path& path) { made_.push_back({path, true}); }
  void note_file(const std::filesystem::path& path) { made_.push_back({path, false}); }

  // Removes everything noted, newest first; failures are ignored.
  void remove_all();

  // The root was renamed to `root`: every noted path moves with it.
  void moved_to(const std::filesystem::path& root);

  // Forget everything noted: the folder has become the installed version.
  void keep() { made_.clear(); }

 private:
  struct Made {
    std::filesystem::path path;
    bool folder;
  };
  std::filesystem::path root_;
  std::vector<Made> made_;
};

}  // namespace downloads
