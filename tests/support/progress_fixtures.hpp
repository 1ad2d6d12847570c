#pragma once
// Fixtures of the progress tests: a Core with its journal path in a scratch
// data folder, a save reader that reads profiles from plain text, and a file
// system whose steps a test can make fail or change.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "platform/fs.hpp"
#include "progress/save_file_read.hpp"

namespace test_support {

// Profiles from text: slots split by "|", metrics "name=value" split by ","
// ("level=4,gameVersion=1|level=9"); a text starting with "!" is the
// reader's refusal; bytes without "=" (zeros, say) are one profile holding
// only gameVersion 1. Counts its calls.
class TextSaveReader {
 public:
  progress::SaveReader reader();
  int calls() const { return calls_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> calls_ = std::make_shared<std::atomic<int>>(0);
};

// The real file system, with steps a test can change for chosen paths.
class SteeredFileSystem : public platform::FileSystem {
 public:
  Result<platform::EntryInfo> entry_info(const std::filesystem::path& p) const override;
  bool create_folders(const std::filesystem::path& p) override;
  std::expected<void, platform::WriteFailure> write_file_synced(const std::filesystem::path& p,
                                                                std::string_view b) override;
  bool replace(const std::filesystem::path& a, const std::filesystem::path& b) override;
  std::expected<std::string, platform::ReadFailure> read_file(const std::filesystem::path& p,
                                                              std::uint64_t l) const override;
  Result<platform::FileMetadata> metadata(const std::filesystem::path& p,
                                          platform::Links links) const override;
  std::expected<std::string, platform::ReadStep> read_at_most(const std::filesystem::path& p,
                                                              std::uint64_t max) const override;

  bool fail_writes = false;
  // Own metadata (lstat) of these paths fails from its second reading on
  // (the scan reads it first).
  std::set<std::filesystem::path> unavailable;
  std::set<std::filesystem::path> followed_unavailable;  // stat fails
  std::map<std::filesystem::path, platform::ReadStep> read_fails;
  // Runs after a file's bytes were read, before the second metadata reading.
  std::function<void(const std::filesystem::path&)> after_read;

 private:
  mutable std::map<std::filesystem::path, int> own_readings_;
};

// A Core over `data_folder` (nothing written yet) behind its lock.
commands::SharedCore make_progress_store(const std::filesystem::path& data_folder);

// Leaves the store poisoned: every later lock answers "Library busy.".
void poison(const commands::SharedCore& store);

}  // namespace test_support
