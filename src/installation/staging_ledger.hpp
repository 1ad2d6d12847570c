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
//
// A power loss keeps what reached the disk in any order, so the journal is
// flushed before what it names: its own name (with the game folder) before
// the staging folder is made, and each path before its file is made. A
// file the disk kept is then always one a kept journal names. A journal
// that cannot be written fails the run (JOURNAL_WRITE_FAILED), as a run
// whose files nothing names could outlive a kill for good.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anchored_folder.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::string_view JOURNAL_WRITE_FAILED =
    "Could not write the installation journal.";

// A run's journal in the game folder: this prefix, then the asset id and the
// run's time stamp as in its staging folder's name ("stage-7-1700000000000").
inline constexpr std::string_view STAGING_JOURNAL_PREFIX = ".lanternoak-staging-";
// A journal never grows past this, and a longer file at a journal's name is
// no journal (it is not read). Room for the paths of the largest package
// and of every user file carried over, at their longest archive form; a
// run with more stops listing, and a kill then leaves its folder, unlisted
// files and all, to the user.
inline constexpr std::uint64_t MAX_STAGING_JOURNAL_BYTES = 64ull << 20;

class StagingLedger {
 public:
  // In memory only.
  explicit StagingLedger(std::filesystem::path root) : root_(std::move(root)) {}
  // With a journal at `journal`, made new here and flushed with its folder;
  // while this ledger lives its run counts as live (is_live_staging_journal).
  StagingLedger(std::filesystem::path root, std::filesystem::path journal);
  StagingLedger(const StagingLedger&) = delete;
  StagingLedger& operator=(const StagingLedger&) = delete;
  ~StagingLedger();

  const std::filesystem::path& root() const { return root_; }

  // `path` is the root itself or lies below it (any other is not noted).
  void note_folder(const std::filesystem::path& path) { note(path, FOLDER_MARK); }
  void note_file(const std::filesystem::path& path) { note(path, FILE_MARK); }

  // Nothing while the journal is sound (or there is none); JOURNAL_WRITE_FAILED
  // once making, writing or flushing it has failed.
  Status journal_status() const;

  // Written to the journal and flushed before the file at `path` (below the
  // root) is made, so a kill or a power loss between the two still finds
  // it listed.
  Status expect_file(const std::filesystem::path& path);

  // For many files at once: each path is added to the journal as it comes,
  // and one flush_expected() before the first of them is made vouches for
  // all, at the cost of one flush rather than one per file.
  void expect_later(const std::filesystem::path& path);
  Status flush_expected();

  // For files made together after a walk that found them all: their paths
  // reach the journal in one write and one flush, before the first is made.
  Status expect_files(const std::vector<std::filesystem::path>& paths);

  // Removes everything noted, newest first; failures are ignored. The
  // journal goes with it.
  void remove_all();

  // The root was renamed to `root`: every noted path moves with it.
  void moved_to(const std::filesystem::path& root);

  // Forget everything noted: the folder has become the installed version.
  void keep();

 private:
  static constexpr char FOLDER_MARK = 'd';
  static constexpr char FILE_MARK = 'f';

  void note(const std::filesystem::path& path, char kind);
  // Adds the path's record to the unwritten ones, within the journal's cap.
  void add_record(const std::filesystem::path& path);
  void write_unwritten();
  void end_journal();
  // Flushes what this run removed to the disk; false when that fails.
  bool flush_removals() const;

  std::filesystem::path root_;
  // Every noted path relative to the root, in the order noted, each as its
  // kind, its text and a '\0': a package of tens of thousands of files costs
  // its names' bytes here, not a path object each.
  std::string made_;
  std::filesystem::path journal_;
  platform::UniqueFd journal_fd_;
  std::uint64_t journal_bytes_ = 0;
  std::string unwritten_;  // records added to the journal, not yet written
  bool journal_failed_ = false;
};

// True while a ledger of this process keeps the journal at `journal`.
bool is_live_staging_journal(const std::filesystem::path& journal);

}  // namespace installation
