/*
 * Writes library entries and download jobs straight into a Core, taking no lock itself. Entries
 * are keyed by game id, so a second put replaces the first, while jobs are appended even if their
 * id repeats.
 */
#include "support/core_records.hpp"

namespace test_support {

void put_library_entry(runtime::Core& core, const std::string& game_id) {
  core.library.entries.edit()[game_id] = library::Entry{};
}

void put_library_copy(runtime::Core& core, const std::string& game_id,
                      const std::filesystem::path& folder, bool managed) {
  library::Entry entry;
  entry.game_id = game_id;
  entry.title = game_id;
  entry.executable = folder / "Game.exe";
  // The presence of the record, even with default fields, is what marks the copy as managed.
  if (managed) entry.managed.emplace();
  core.library.entries.edit()[game_id] = std::move(entry);
}

void put_download_job(runtime::Core& core, const JobSketch& sketch) {
  downloads::Job job;
  job.status = sketch.status;
  job.id = sketch.id;
  job.game_id = sketch.game_id;
  job.title = sketch.title;
  job.release.tag = sketch.tag;
  core.downloads.jobs.edit().push_back(std::move(job));
}

}  // namespace test_support
