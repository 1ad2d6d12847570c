#pragma once
// What one installation run made in its staging folder, so that a run that
// fails or stops can take exactly that away again: its own files and
// folders, newest first, never anything it found there, never through a
// link. A folder that still holds something else stays.
//
// A run can also be killed, and then nothing in memory survives. A ledger
// with a journal therefore writes, before each file is made, the file's path
// into a journal beside the staging folder; the next start (or the next run
// for the game) finds the journal and takes the run's files away by it
// (leftover_stagings.hpp). The journal goes once the run has ended either
// way.
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/anchored_folder.hpp"

namespace downloads {

// A run's journal in the game folder: this prefix, then the asset id and the
// run's time stamp as in its staging folder's name ("stage-7-1700000000000").
inline constexpr std::string_view STAGING_JOURNAL_PREFIX = ".lanternoak-staging-";

class StagingLedger {
 public:
  // In memory only.
  explicit StagingLedger(std::filesystem::path root) : root_(std::move(root)) {}
  // With a journal at `journal`, made new here; while this ledger lives its
  // run counts as live (is_live_staging_journal). Without a journal that can
  // be made the run goes on as with the first form.
  StagingLedger(std::filesystem::path root, std::filesystem::path journal);
  StagingLedger(const StagingLedger&) = delete;
  StagingLedger& operator=(const StagingLedger&) = delete;
  ~StagingLedger();

  const std::filesystem::path& root() const { return root_; }

  // `path` is the root itself or lies below it.
  void note_folder(const std::filesystem::path& path) { made_.push_back({path, true}); }
  void note_file(const std::filesystem::path& path) { made_.push_back({path, false}); }

  // Written to the journal before the file at `path` (below the root) is
  // made, so a kill between the two still finds it listed.
  void expect_file(const std::filesystem::path& path);

  // Removes everything noted, newest first; failures are ignored. The
  // journal goes with it.
  void remove_all();

  // The root was renamed to `root`: every noted path moves with it.
  void moved_to(const std::filesystem::path& root);

  // Forget everything noted: the folder has become the installed version.
  void keep();

 private:
  struct Made {
    std::filesystem::path path;
    bool folder;
  };
  void end_journal();

  std::filesystem::path root_;
  std::vector<Made> made_;
  std::filesystem::path journal_;
  platform::UniqueFd journal_fd_;
};

// True while a ledger of this process keeps the journal at `journal`.
bool is_live_staging_journal(const std::filesystem::path& journal);

}  // namespace downloads
