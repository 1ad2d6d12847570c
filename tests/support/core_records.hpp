#pragma once
// Records of the subsystems above a test's own folder, put into a Core: a
// test of a lower folder sets up the library copies and download jobs it
// reads without spelling the records of a folder it may not include.
#include <filesystem>
#include <string>

#include "core/core.hpp"

namespace test_support {

// A library entry for `game_id` with nothing else filled in.
void put_library_entry(runtime::Core& core, const std::string& game_id);

// The library copy of a catalogue game at `folder`: titled by its id, its
// executable `Game.exe` there, managed or not.
void put_library_copy(runtime::Core& core, const std::string& game_id,
                      const std::filesystem::path& folder, bool managed = false);

// The fields of a download job a test names; the rest keep their defaults.
struct JobSketch {
  std::string status;
  std::string id;
  std::string game_id;
  std::string title;
  std::string tag;  // the release's
};

// Appends a download job to the queue.
void put_download_job(runtime::Core& core, const JobSketch& job);

}  // namespace test_support
